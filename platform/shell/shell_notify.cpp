// The recorder behind SHChangeNotify.
#include "platform/shell/shell_notify.h"

#include <cstring>
#include <mutex>

namespace {

// Keeps a process-wide log of change notifications, filled only between the start and stop calls
// and copied out on request. One mutex guards both the flag and the log. Item lists are copied at
// call time, so an entry stays valid after the caller frees its lists. Stopping keeps the log;
// only the clear call empties it.
constexpr size_t kMaxRecorded = 4096;
// An item-id list longer than this is recorded cut; no list the system builds comes close.
constexpr size_t kMaxListBytes = 65536;

std::mutex g_lock;
bool g_recording = false;
std::vector<zel::shell::RecordedChangeNotify> g_calls;

std::vector<BYTE> CopyList(LPCVOID item) {
  std::vector<BYTE> bytes;
  if (item == nullptr) return bytes;
  const BYTE* p = static_cast<const BYTE*>(item);
  for (;;) {
    USHORT cb;
    std::memcpy(&cb, p, sizeof cb);
    // Ends at the terminator, or before an item that would leave no room for the two zero bytes
    // added below, so a cut list is still terminated.
    if (cb == 0 || bytes.size() + cb + sizeof cb > kMaxListBytes) break;
    bytes.insert(bytes.end(), p, p + cb);
    p += cb;
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_recording || g_calls.size() >= kMaxRecorded) return;
  const bool idLists = (uFlags & 0xFF) == SHCNF_IDLIST;
  g_calls.push_back({wEventId, uFlags, idLists ? CopyList(dwItem1) : std::vector<BYTE>{},
                     idLists ? CopyList(dwItem2) : std::vector<BYTE>{}});
}

namespace zel::shell {

void StartChangeNotifyRecording() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_recording = true;
}

void StopChangeNotifyRecording() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_recording = false;
}

std::vector<RecordedChangeNotify> RecordedChangeNotifications() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_calls;
}

void ClearChangeNotifications() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_calls.clear();
}

}  // namespace zel::shell
