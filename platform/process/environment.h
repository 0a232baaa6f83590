// The process environment with the original's rules: names compare without regard to case,
// and "SystemRoot" and "windir" name the Windows folder unless set otherwise. It starts as a
// copy of the host environment; changes are also made there (setenv), so code that reads the
// host environment directly (registry text expansion) sees them.
#pragma once

#include "platform/base/win_types.h"

// The value's length without the NUL when it fits in size characters, else the size needed
// with the NUL (nothing written). 0 with ERROR_ENVVAR_NOT_FOUND for an unset name.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A NULL value removes the variable. ERROR_INVALID_PARAMETER for a missing or empty name, or
// one holding "=".
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
