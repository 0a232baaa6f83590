// The optional registry monitor of the event-trace bridge: a thread that, once the machine is
// idle, keeps the bridge switch in step with the machine's "LoggingEnabled" Debug value.
#pragma once

#include "platform/base/win_types.h"

// Starts the monitor thread unless one is running. Nothing in the system calls it; a host
// that wants the bridge to follow the registry does.
void MonitorWppTracingRegKey();
// Both stop the monitor: signal it, wait at most 3000 ms for it, release its handles.
void StopMonitoringWppTracingRegKey();
void StopWppTracing();

namespace zel::core {

// Defaults of the monitor's idle wait when the general settings give no usable figures.
inline constexpr DWORD ZEL_MONITOR_IDLE_WAIT_SECS = 60;
inline constexpr DWORD ZEL_MONITOR_CPU_THRESHOLD = 30;
inline constexpr DWORD ZEL_MONITOR_CPU_POLL_MS = 500;
inline constexpr DWORD ZEL_MONITOR_STOP_WAIT_MS = 3000;

// True while a monitor thread has been started and not yet stopped.
bool IsWppTracingMonitorRunning();

}  // namespace zel::core
