// The user's trace switches: whether ordinary trace lines go to the debugger and the log file,
// and that file's name. Read from the registry once per process, on the first need.
#pragma once

#include "platform/base/win_types.h"

namespace zel::core {

// "LogFileName" is read with a limit of 260 bytes: 129 characters and the terminator.
inline constexpr size_t ZEL_TRACE_LOG_FILE_CHARS = 130;

// HKEY_CURRENT_USER "Software\Veltrix\BTConfig\Debug": "app_trace_level", or when that is
// missing "trace_level"; nonzero is on. Off when neither value or the key is there.
bool IsTraceOutputOn();
// The log file for ordinary lines; empty for none. Fixed once IsTraceOutputOn has answered.
const WCHAR* TraceLogFileName();
// Test support: the next IsTraceOutputOn reads the registry again.
void ResetTraceOutputSettingsForTest();

}  // namespace zel::core
