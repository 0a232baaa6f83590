// The event-trace bridge's registry monitor thread and its start and stop.
#include "core/trace_registry_monitor.h"

#include <mutex>

#include "core/trace_cpu_usage.h"
#include "core/trace_event_bridge.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/registry/registry.h"

namespace {

// The stop event is made by the starter, not by the thread, so that a stop requested while
// the thread still waits for an idle machine is not lost. It is manual-reset: the idle wait
// and the change loop both see it.
std::mutex g_monitorLock;
HANDLE g_hStopRegMonEvent = nullptr;
HANDLE g_hRegMonitorThread = nullptr;

// A stop event that can no longer be waited on counts as signalled.
bool IsStopRequested(HANDLE hStop) { return WaitForSingleObject(hStop, 0) != WAIT_TIMEOUT; }

void WaitForIdleMachine(HANDLE hStop) {
  CCPUUsage cpu(hStop);
  DWORD wait = 0, threshold = 0, poll = 0;
  if (!CCPUUsage::ReadCfgValues(false, wait, threshold, poll)) {
    wait = zel::core::ZEL_MONITOR_IDLE_WAIT_SECS;
    threshold = zel::core::ZEL_MONITOR_CPU_THRESHOLD;
    poll = zel::core::ZEL_MONITOR_CPU_POLL_MS;
  }
  // The answer only delays the start; the monitor runs either way.
  DWORD usage = 0;
  cpu.CheckForStartBasedOnCPUUsage(wait, threshold, poll, usage);
}

// Re-arms the watch before every read, so that a change made between a read and the next
// watch is never missed. Ends on the stop event, when no watch can be armed (also without a
// change event) or waited for, or when the library cannot be loaded for "LoggingEnabled" = 1.
void FollowLoggingEnabled(HKEY hKey, HANDLE hStop, HANDLE hChange) {
  bool firstRead = true;
  for (;;) {
    const bool armed =
        hChange && RegNotifyChangeKeyValue(hKey, FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, hChange,
                                           TRUE) == ERROR_SUCCESS;
    DWORD value = 0;
    // The first read treats a missing value as 0; later a missing value changes nothing.
    if ((zel::core::ReadDebugDword(hKey, ZEL_LOGGING_ENABLED_VALUE, value) || firstRead) &&
        !zel::core::ApplyLoggingEnabled(value))
      return;
    firstRead = false;
    if (!armed) return;
    const HANDLE handles[2] = {hStop, hChange};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
  }
}

DWORD TracingRegMonThread(LPVOID param) {
  const HANDLE hStop = static_cast<HANDLE>(param);
  WaitForIdleMachine(hStop);
  if (IsStopRequested(hStop)) return 0;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ZEL_TRACE_DEBUG_KEY, 0, KEY_QUERY_VALUE | KEY_NOTIFY, &hKey) != ERROR_SUCCESS)
    return 0;
  HANDLE hChange = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  FollowLoggingEnabled(hKey, hStop, hChange);
  if (hChange) CloseHandle(hChange);
  RegCloseKey(hKey);
  return 0;
}

// Asked without a wait, so that a caller polling it does not hold the manual clock back.
bool IsThreadAlive(HANDLE hThread) {
  DWORD exitCode = 0;
  return hThread && GetExitCodeThread(hThread, &exitCode) && exitCode == STILL_ACTIVE;
}

// With g_monitorLock held.
void StopLocked() {
  if (!g_hStopRegMonEvent || !g_hRegMonitorThread) return;
  SetEvent(g_hStopRegMonEvent);
  WaitForSingleObject(g_hRegMonitorThread, zel::core::ZEL_MONITOR_STOP_WAIT_MS);
  CloseHandle(g_hRegMonitorThread);
  CloseHandle(g_hStopRegMonEvent);
  g_hRegMonitorThread = nullptr;
  g_hStopRegMonEvent = nullptr;
}

}  // namespace

void MonitorWppTracingRegKey() {
  std::lock_guard<std::mutex> g(g_monitorLock);
  if (IsThreadAlive(g_hRegMonitorThread)) return;
  StopLocked();  // releases the handles of a monitor that ended on its own
  HANDLE hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!hStop) return;
  HANDLE hThread = CreateThread(nullptr, 0, TracingRegMonThread, hStop, 0, nullptr);
  if (!hThread) {
    CloseHandle(hStop);
    return;
  }
  g_hStopRegMonEvent = hStop;
  g_hRegMonitorThread = hThread;
}

void StopMonitoringWppTracingRegKey() {
  std::lock_guard<std::mutex> g(g_monitorLock);
  StopLocked();
}

void StopWppTracing() { StopMonitoringWppTracingRegKey(); }

namespace zel::core {

bool IsWppTracingMonitorRunning() {
  std::lock_guard<std::mutex> g(g_monitorLock);
  return IsThreadAlive(g_hRegMonitorThread);
}

}  // namespace zel::core
