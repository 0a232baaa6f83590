// The search's callback comes from its own thread; the command waits for it (real time, as
// a person at the command line would), then for the thread's end.
#include "tools/zelcfg/driver_sdp_search.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/base/last_error.h"
#include "stack/btm_if.h"
#include "stack/sdp_if.h"
#include "stack/sdp_search_slots.h"

namespace zelcfg {
namespace {
constexpr auto kSearchLimit = std::chrono::seconds(120);
constexpr DWORD kThreadEndLimitMs = 10'000;

std::mutex g_lock;
std::condition_variable g_done;
std::optional<UINT16> g_status;

void KeepStatus(UINT16 status) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_status = status;
  g_done.notify_all();
}
}  // namespace

DriverSearchResult SearchThroughDriver(const BD_ADDR bda, tSDP_DISCOVERY_DB* p_db) {
  DriverSearchResult result;
  const bool registered = btm_if_register(false);
  const DWORD openError = GetLastError();
  result.opened = registered && (btm_if_on_ms_stack() || btm_if_driver_handle() != INVALID_HANDLE_VALUE);
  if (!result.opened) {
    result.openError = openError;
    btm_if_shutdown();
    return result;
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_status.reset();
  }
  if (SDP_ServiceSearchAttributeRequest(bda, p_db, KeepStatus)) {
    std::unique_lock<std::mutex> hold(g_lock);
    if (g_done.wait_for(hold, kSearchLimit, [] { return g_status.has_value(); })) result.status = *g_status;
  }
  sdp_wait_search_threads(kThreadEndLimitMs);
  btm_if_shutdown();
  return result;
}

}  // namespace zelcfg
