// The shell's light-weight string helpers the system uses: STRRET to a buffer and a decimal
// text to a number.
#pragma once

#include "platform/base/win_types.h"
#include "platform/shell/shell_namespace.h"

// Copies the text (cut to cch - 1 characters and a NUL) and frees a STRRET_WSTR's string.
// E_INVALIDARG for NULL arguments, cch 0 or STRRET_OFFSET (no folder here answers with one).
HRESULT StrRetToBufW(STRRET* pstr, LPCITEMIDLIST pidl, LPWSTR pszBuf, UINT cchBuf);
// Leading blanks, an optional '-' and decimal digits; stops at the first other character;
// 0 when there are no digits. Values past 32 bits wrap as the original's do.
int StrToIntW(LPCWSTR lpSrc);
