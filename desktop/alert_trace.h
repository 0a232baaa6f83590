// The Find-Me alert's trace to the debugger: "[<thread id>] ZelLe:", "***** " for an error,
// the message (cut to fit 4096 bytes) and a line feed. Error lines always; other lines only
// while the apps layer's trace flag is set.
#pragma once

#include "platform/base/win_types.h"

inline constexpr size_t ALERT_TRACE_BYTES = 4096;

void SetAlertTraceFlag(DWORD flag);
void AlertTrace(const char* format, ...);
void AlertTraceError(const char* format, ...);
