// The SDP layers' log lines: LogMsg, shown only when the SDP trace level (0 at load) is at
// least the line's level.
#pragma once

#include "platform/base/win_types.h"

BYTE sdp_trace_level();
void sdp_set_trace_level(BYTE level);
// printf-style, with the system's formatter.
void sdp_log(BYTE level, const char* format, ...);
