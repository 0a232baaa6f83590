// C-string helpers the system's code calls on WCHAR and char buffers, with the CRT's and
// user32's result conventions: the _s forms return 0, EINVAL or ERANGE (STRUNCATE when a
// _TRUNCATE copy was cut) and empty the destination on failure.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"
#include "platform/text/crt_codes.h"

namespace zel::text {

// Length of s, reading at most max units.
template <class CharT>
size_t BoundedLength(const CharT* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// wcstoul with the original's 32-bit unsigned long: overflow gives 0xFFFFFFFF (ERANGE), a
// leading '-' negates modulo 2^32, base 0 reads a 0x or 0 prefix. end (when given) points
// past the last digit read, or at s when there was none.
ULONG WideToUlong(const WCHAR* s, WCHAR** end, int base);

}  // namespace zel::text

// As in the CRT's default ("C") locale, only A-Z and a-z compare equal across case; NULL
// gives _NLSCMPERROR with EINVAL.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);

errno_t wcscpy_s(WCHAR* dst, size_t cch, const WCHAR* src);
errno_t wcsncpy_s(WCHAR* dst, size_t cch, const WCHAR* src, size_t count);  // count may be _TRUNCATE
errno_t wcscat_s(WCHAR* dst, size_t cch, const WCHAR* src);

// Case-insensitive over every script UpcaseUnit knows, -1, 0 or 1; NULL sorts first.
// The original compares by locale rules (punctuation weights and all); this compares units.
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrlenW(LPCWSTR s);  // 0 for NULL
// Copies at most max - 1 units and a NUL; returns dst (NULL when dst or src is NULL).
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);

// atoi for wide text: leading spaces, a sign, decimal digits; clamps to INT_MIN/INT_MAX.
int _wtoi(const WCHAR* s);

// In place; a pointer whose value is below 0x10000 is one character, returned converted
// in the same form, as the original allows.
LPWSTR CharUpperW(LPWSTR s);
LPWSTR CharLowerW(LPWSTR s);
DWORD CharUpperBuffW(LPWSTR s, DWORD length);
DWORD CharLowerBuffW(LPWSTR s, DWORD length);
