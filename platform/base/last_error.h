// Per-thread last error, as every Win32 call leaves it. Lives below every platform area so
// that text, kernel and the rest can all set it without depending on one another.
#pragma once

#include "platform/base/win_types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
