// The sync progress dialog's traces: printf-style lines to the debugger output, at most 1000
// characters each.
#pragma once

void SyncDlgTrace(const char* szFormat, ...);
