// Resource strings with a default text: first from the apps bridge's own module, then from
// the package's resource library opened as a data file for the one lookup.
#pragma once

#include "platform/base/win_types.h"

// The longest text read, without its NUL.
inline constexpr int RES_STRING_MAX_CHARS = 259;

// True when a module held a non-empty text for id; otherwise strOut is the default text
// (empty for NULL) and the result is false.
bool LoadResString(WString& strOut, UINT nID, LPCWSTR pszDefault);
WString LoadResourceString(UINT nID, LPCWSTR pszDefault);
