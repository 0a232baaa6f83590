// The printf-style formatter with Windows CRT semantics for both widths, and the
// buffer-bounded forms the system calls (the StringCch forms are in string_safe.h).
//
// In a wide format %s and %c take wide arguments and %S, %C narrow ones; in a narrow format the
// other way round. %ls, %lc, %ws, %wc are always wide, %hs, %hc always narrow. A NULL string
// prints "(null)". A string of the other width is converted through the ANSI code page.
// Sizes: h, hh, l and I32 (32 bits: l is 32 bits as LONG and DWORD are), ll, I, I64 and z
// (64 bits). %p prints 16 upper-case hex digits. Width and precision are limited to 1<<20.
// A directive that is not one of these (%n included) is copied to the output as written.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/base/win_types.h"
#include "platform/text/crt_codes.h"
#include "platform/text/string_safe.h"

namespace zel::text {

std::u16string FormatW(const WCHAR* fmt, ...);
std::u16string VFormatW(const WCHAR* fmt, va_list args);
std::string FormatA(const char* fmt, ...);
std::string VFormatA(const char* fmt, va_list args);
// The two above chosen by the format's width, for code written once for both.
inline std::u16string VFormat(const WCHAR* fmt, va_list args) { return VFormatW(fmt, args); }
inline std::string VFormat(const char* fmt, va_list args) { return VFormatA(fmt, args); }

}  // namespace zel::text

// The text and a NUL, or -1 with buf emptied when it does not fit.
int swprintf_s(WCHAR* buf, size_t cch, const WCHAR* fmt, ...);
// At most count units (or, with _TRUNCATE, what fits) and a NUL; -1 when the text was cut.
// A count that does not cut but still overflows cch empties buf and returns -1.
int _snwprintf_s(WCHAR* buf, size_t cch, size_t count, const WCHAR* fmt, ...);
int _snprintf_s(char* buf, size_t cch, size_t count, const char* fmt, ...);
// buf holds at least 1024 units; the text is cut to 1023 and the units stored are returned.
int wsprintfW(WCHAR* buf, const WCHAR* fmt, ...);
int wvsprintfW(WCHAR* buf, const WCHAR* fmt, va_list args);
