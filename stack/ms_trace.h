// The adapter's trace: lines of at most 1000 characters (with the NUL) handed to the function
// the caller set, none while no function is set.
#pragma once

#include "platform/base/win_types.h"

using tMS_TRACE_FUNC = void (*)(LPCSTR line);

void MsSetTraceFunc(tMS_TRACE_FUNC trace);

// printf-style with the system's formatter; cut to 999 characters.
void MsTrace(LPCSTR format, ...);
// The same line handed to a given function (a registration's own trace callback).
void MsTraceTo(tMS_TRACE_FUNC trace, LPCSTR format, ...);
