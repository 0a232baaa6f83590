// The world's side of broadcasts and device changes, and the test pump.
#include "platform/window/injection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/clock_wait.h"
#include "platform/kernel/thread_identity.h"
#include "platform/kernel/wait_codes.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
// Plays the system's part towards windows: it picks the targets of a broadcast or device change,
// delivers the message and counts the windows reached. The targets are copied under the state lock
// and the lock is released before delivery, because window procedures may call functions that take
// it. The two overloads that build a device record pass it to the one that sends it. The pump then
// dispatches what was posted to the calling thread.
bool RegistrationMatches(const DeviceRegistration& r, const DEV_BROADCAST_HDR* record) {
  if (r.deviceType != record->dbch_devicetype) return false;
  if (record->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
    const auto* rec = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
    return r.allInterfaceClasses || r.interfaceClass == rec->dbcc_classguid;
  }
  return r.handle == reinterpret_cast<const DEV_BROADCAST_HANDLE*>(record)->dbch_handle;
}

// Windows with a registration for the record, oldest first, each once.
std::vector<HWND> DeviceChangeTargets(const DEV_BROADCAST_HDR* record) {
  std::lock_guard<std::mutex> g(StateLock());
  std::vector<HWND> targets;
  for (const auto& [notification, registration] : TheState().devices)
    if (RegistrationMatches(registration, record)) targets.push_back(registration.hwnd);
  std::sort(targets.begin(), targets.end());
  // Only neighbouring duplicates are removed, so the sort has to come first: B, A, B becomes A, B,
  // B and then A, B.
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  return targets;
}

// Room for a record and its trailing bytes, aligned for the record.
std::vector<ULONGLONG> RecordBuffer(size_t bytes) { return std::vector<ULONGLONG>((bytes + 7) / 8, 0); }
}  // namespace

int InjectBroadcast(UINT msg, WPARAM wParam, LPARAM lParam, Delivery delivery) {
  std::vector<HWND> targets;
  {
    // The inner block ends the lock before the loop below runs any window procedure.
    std::lock_guard<std::mutex> g(StateLock());
    targets = BroadcastTargets();
  }
  int reached = 0;
  for (HWND hwnd : targets) {
    // A posted message counts as reached once it is queued; a sent one counts after the window has
    // handled it, with no time limit on the wait.
    const bool delivered = delivery == Delivery::Post
                               ? PostMessageW(hwnd, msg, wParam, lParam) != FALSE
                               : SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, nullptr) != FALSE;
    if (delivered) ++reached;
  }
  return reached;
}

int InjectDeviceChange(WPARAM event, const DEV_BROADCAST_HDR* record) {
  if (!record) return 0;
  int reached = 0;
  // Sent and never posted, because lParam points at the caller's record, which for the overloads
  // below is a local buffer that is gone once they return.
  for (HWND hwnd : DeviceChangeTargets(record))
    if (SendMessageTimeoutW(hwnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record), SMTO_NORMAL, INFINITE,
                            nullptr))
      ++reached;
  return reached;
}

int InjectDeviceChange(WPARAM event, const GUID& interfaceClass, std::u16string_view interfaceName) {
  const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  // Counts the terminator: a name of 3 units gives 28 + 4 * 2 = 36 bytes.
  const size_t size = nameOffset + (interfaceName.size() + 1) * sizeof(WCHAR);
  // An empty name needs only 30 bytes, less than the 32 of the struct, hence the larger of the
  // two. The buffer starts zeroed, which also supplies the terminator that the copy leaves out.
  auto buffer = RecordBuffer(std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE_W)));
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
  record->dbcc_size = static_cast<DWORD>(size);
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  record->dbcc_classguid = interfaceClass;
  std::memcpy(reinterpret_cast<BYTE*>(record) + nameOffset, interfaceName.data(), interfaceName.size() * sizeof(WCHAR));
  return InjectDeviceChange(event, reinterpret_cast<const DEV_BROADCAST_HDR*>(record));
}

int InjectDeviceChange(WPARAM event, HANDLE handle, const GUID& eventGuid, std::span<const BYTE> data) {
  const size_t dataOffset = offsetof(DEV_BROADCAST_HANDLE, dbch_data);
  const size_t size = dataOffset + data.size();
  auto buffer = RecordBuffer(std::max(size, sizeof(DEV_BROADCAST_HANDLE)));
  auto* record = reinterpret_cast<DEV_BROADCAST_HANDLE*>(buffer.data());
  // Short data still declares a whole struct: 3 bytes end at 52 + 3 = 55, and the size says 56.
  record->dbch_size = static_cast<DWORD>(std::max(size, sizeof(DEV_BROADCAST_HANDLE)));
  record->dbch_devicetype = DBT_DEVTYP_HANDLE;
  record->dbch_handle = handle;
  record->dbch_eventguid = eventGuid;
  record->dbch_nameoffset = -1;
  if (!data.empty()) std::memcpy(reinterpret_cast<BYTE*>(record) + dataOffset, data.data(), data.size());
  return InjectDeviceChange(event, reinterpret_cast<const DEV_BROADCAST_HDR*>(record));
}

int PumpMessages(DWORD timeoutMs) {
  // Widened before multiplying, since a 32-bit product would wrap for timeouts above about 71
  // minutes.
  const ULONGLONG deadline = clock::NowUs() + ULONGLONG{timeoutMs} * 1000;
  int dispatched = 0;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that an outer message loop also sees the quit; it is not counted as
        // dispatched.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return dispatched;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      ++dispatched;
    }
    const ULONGLONG now = clock::NowUs();
    // Checked after the queue is drained, so a timeout of 0 still dispatches what is waiting.
    if (now >= deadline) return dispatched;
    // Rounds up, so 1 microsecond left waits 1 ms; rounding down would give 0 and spin until the
    // deadline.
    const auto left = static_cast<DWORD>((deadline - now + 999) / 1000);
    // MWMO_INPUTAVAILABLE also wakes for input that was seen earlier but is still queued.
    if (MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT)
      return dispatched;
  }
}

void DestroyWindowsOfCurrentThread() {
  const DWORD self = kernel::CurrentThreadId();
  std::vector<HWND> mine;
  {
    std::lock_guard<std::mutex> g(StateLock());
    for (const auto& [hwnd, w] : TheState().windows)
      if (w.threadId == self && !w.IsChild()) mine.push_back(hwnd);  // children go with their parent
  }
  // Destroying happens after the walk and outside the lock, since it changes the window list and
  // may run window procedures.
  for (HWND hwnd : mine) DestroyWindow(hwnd);
}

}  // namespace zel::window
