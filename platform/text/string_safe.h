// The StringCch functions: bounded copy, concatenation and formatting that always leave a
// NUL-terminated result and report truncation as STRSAFE_E_INSUFFICIENT_BUFFER.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/base/win_types.h"

inline constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);
inline constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);
inline constexpr size_t STRSAFE_MAX_CCH = 2147483647;

// cch of 0 or past STRSAFE_MAX_CCH, or a NULL pointer, is STRSAFE_E_INVALID_PARAMETER
// (the destination is emptied when it can be). A result cut to cch - 1 units returns
// STRSAFE_E_INSUFFICIENT_BUFFER.
HRESULT StringCchPrintfW(WCHAR* dst, size_t cch, const WCHAR* fmt, ...);
HRESULT StringCchPrintfA(char* dst, size_t cch, const char* fmt, ...);
HRESULT StringCchCopyW(WCHAR* dst, size_t cch, const WCHAR* src);
// A destination with no NUL within cch is STRSAFE_E_INVALID_PARAMETER and is left as it was.
HRESULT StringCchCatW(WCHAR* dst, size_t cch, const WCHAR* src);
