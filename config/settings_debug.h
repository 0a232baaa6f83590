// The store's own debug print to the debugger output.
#pragma once

// printf-style; at most 255 characters are sent (longer output is cut). The thread's last
// error is the same after the call as before.
void CfgDebugPrint(const char* szFormat, ...);
