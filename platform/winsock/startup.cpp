// Starting and cleaning up the socket library, the last error, and the state's inspection.
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/winsock/winsock.h"
#include "platform/winsock/winsock_state.h"

namespace zel::winsock {
namespace {
// Counts startups in one process-wide state and tears down sockets, lookups and published records
// when the count returns to zero. WSAStartup settles the version before it touches that state, and
// WSACleanup undoes one start at a time. The inspection functions return copies made under the
// same mutex, so callers can read them without holding it.
constexpr WORD kHighestVersion = MAKEWORD(2, 2);
constexpr char kDescription[] = "Bluetooth name space over the simulated world";
constexpr char kStatus[] = "Running";

// Versions compare major first: MAKEWORD(1, 1) is 1.1.
int VersionOrder(WORD version) { return LOBYTE(version) * 256 + HIBYTE(version); }
}  // namespace

// The static is built on the first call, so there is no dependence on initialisation order between
// source files.
WinsockState& State() {
  static WinsockState state;
  return state;
}

int FailWith(int error) {
  WSASetLastError(error);
  return SOCKET_ERROR;
}

// Removes the handle only while it still names this object, so a handle that now belongs to
// something else is left alone.
void RemoveHandleOf(HANDLE h, const std::shared_ptr<kernel::KernelObject>& object) {
  if (kernel::LookupHandle(h) == object) kernel::RemoveHandle(h);
}

// The caller holds the mutex. Handles go first because the maps supply the objects to compare. The
// inquiry set, SDP cache and call log survive; only ResetForTest clears those.
void CloseEverythingLocked(WinsockState& state) {
  for (const auto& [s, object] : state.sockets) RemoveHandleOf(reinterpret_cast<HANDLE>(s), object);
  for (const auto& [h, object] : state.lookups) RemoveHandleOf(h, object);
  state.sockets.clear();
  state.lookups.clear();
  state.boundPorts.clear();
  state.published.clear();
}

std::vector<LookupCall> LookupCalls() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().calls;
}

std::vector<PublishedRecord> PublishedRecords() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().published;
}

int StartupCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().startups;
}

void ResetForTest() {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  CloseEverythingLocked(state);
  state.startups = 0;
  state.inquired.clear();
  state.sdpCache.clear();
  state.calls.clear();
  state.lastRecordHandle = 0;
}

}  // namespace zel::winsock

using namespace zel::winsock;

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  // 1.0 gives 256, below the 257 of 1.1, and is refused. The error is the return value; the last
  // error is not set.
  if (VersionOrder(versionRequested) < VersionOrder(MAKEWORD(1, 1))) return WSAVERNOTSUPPORTED;
  if (data == nullptr) return WSAEFAULT;
  std::memset(data, 0, sizeof(*data));
  // A request for 2.1 (513) is kept, while 3.0 (768) is lowered to 2.2 (514).
  data->wVersion = VersionOrder(versionRequested) < VersionOrder(kHighestVersion) ? versionRequested
                                                                                 : kHighestVersion;
  data->wHighVersion = kHighestVersion;
  // The arrays are one longer than these limits and were zeroed above, so the text stays
  // NUL-terminated.
  std::strncpy(data->szDescription, kDescription, WSADESCRIPTION_LEN);
  std::strncpy(data->szSystemStatus, kStatus, WSASYS_STATUS_LEN);
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Counted only on success, so a failed start needs no WSACleanup.
  ++state.startups;
  return 0;
}

int WSACleanup() {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.startups == 0) return zel::winsock::FailWith(WSANOTINITIALISED);
  if (--state.startups == 0) zel::winsock::CloseEverythingLocked(state);
  return 0;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }

void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }
