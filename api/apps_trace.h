// The apps bridge's own trace (gated by the machine's "BtAppsTraceFlag", to the debugger) and
// its radio test.
#pragma once

#include <atomic>
#include <cstdarg>

#include "platform/base/win_types.h"

namespace orvapiM {

inline constexpr size_t APPS_TRACE_CHARS = 1000;

// 0 at load; InitInstance reads it from the registry.
extern std::atomic<DWORD> g_dwAppsTraceFlag;

// A wide printf-style format; the text is cut to APPS_TRACE_CHARS characters.
void AppsTrace(LPCWSTR format, ...);
void AppsTraceV(LPCWSTR format, va_list args);
// The Windows stack's radio is up; traces "Device up %d".
BOOL IsDeviceUp();

}  // namespace orvapiM
