// The trace functions every layer writes its diagnostic lines through: ZelTrace for ordinary
// lines, ZelTraceErr for errors. Both are printf-style (narrow text, the system's formatter).
#pragma once

#include "platform/base/win_types.h"

// Prefixes every trace line starts with.
inline constexpr char ZEL_TRACE_PREFIX[] = "ZELA: ";
inline constexpr char ZEL_TRACE_ERR_PREFIX[] = "ZELA:***** ";
// Size of the line buffer: prefix, text and terminating NUL together.
inline constexpr size_t ZEL_TRACE_LINE_BYTES = 1000;

// To the event-trace bridge always; to the debugger and the log file when the user's trace
// level (read once per process) is on. Never fails towards the caller.
void ZelTrace(LPCSTR format, ...);
// To the event-trace bridge and always to the debugger; never to the log file.
void ZelTraceErr(LPCSTR format, ...);

namespace zel::core {

// Test support: stops the registry monitor, frees the event-trace library and puts every
// process-wide trace state back to its initial value, so that the next trace call is again
// the first of the process.
void ResetTraceStateForTest();

}  // namespace zel::core
