// Wide and narrow C-string helpers over the case tables and one integer reader.
#include "platform/text/wide_string.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace {

// Unsigned, so that narrow bytes past 0x7F sort after ASCII as the CRT sorts them.
template <class CharT>
std::make_unsigned_t<CharT> AsciiLower(CharT c) {
  using Unit = std::make_unsigned_t<CharT>;
  const Unit u = static_cast<Unit>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<Unit>(u + ('a' - 'A')) : u;
}

template <class CharT>
int CompareAsciiNoCase(const CharT* a, const CharT* b, size_t count) {
  // Tested before count is looked at, so a NULL is an error even when count is 0.
  if (!a || !b) {
    errno = EINVAL;
    return _NLSCMPERROR;
  }
  // BoundedLength stops at the NUL or at count, whichever comes first; the unbounded comparisons
  // pass SIZE_MAX and so take the whole string.
  const std::basic_string_view<CharT> x(a, zel::text::BoundedLength(a, count));
  const std::basic_string_view<CharT> y(b, zel::text::BoundedLength(b, count));
  return zel::text::CompareFolded(x, y, AsciiLower<CharT>);
}

// Empties dst and returns error: what every _s function does when it fails.
errno_t Fail(WCHAR* dst, errno_t error) {
  // Writes without checking, so callers must already have ruled out a NULL dst and a cch of 0.
  dst[0] = 0;
  errno = error;
  return error;
}

// The range from \t to \r also takes in line feed, vertical tab and form feed.
bool IsSpace(WCHAR c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above the largest base, 36, so the digit loop in ReadInteger stops at the NUL or at any other
  // non-digit.
  return 99;
}

// What ReadInteger found, with the sign kept apart so that each caller applies its own range.
// After an overflow magnitude holds only the last value that fit, so overflow has to be tested
// before magnitude is used.
struct ParsedInteger {
  std::uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;  // past `limit`
  const WCHAR* end = nullptr;
};

// The strtol family's reader: spaces, sign, prefix, digits, saturating above limit.
ParsedInteger ReadInteger(const WCHAR* s, int base, std::uint64_t limit) {
  ParsedInteger r;
  r.end = s;
  const WCHAR* p = s;
  while (IsSpace(*p)) ++p;
  if (*p == '+' || *p == '-') r.negative = *p++ == '-';
  // The prefix counts only when a hex digit follows. "0xg" therefore reads as the single digit 0,
  // with end left at the x. The tests run left to right, so nothing past the NUL is read.
  const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
  if ((base == 0 || base == 16) && hexPrefix) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const WCHAR* digits = p;
  for (; DigitValue(*p) < base; ++p) {
    // Cannot wrap: magnitude never exceeds limit, and the limits passed here are at most 32 bits
    // wide, so the product with a base up to 36 fits easily in 64 bits.
    const std::uint64_t next = r.magnitude * base + DigitValue(*p);
    // Once set, overflow stays set, but the loop goes on so that end lands after the whole number
    // and not in the middle of it.
    if (r.overflow || next > limit) r.overflow = true;
    else r.magnitude = next;
  }
  // With no digits end stays at the original s, before any spaces or sign that were skipped.
  if (p != digits) r.end = p;
  return r;
}

template <WCHAR (*Map)(WCHAR)>
LPWSTR MapString(LPWSTR s) {
  const auto value = reinterpret_cast<std::uintptr_t>(s);
  // A value this small is a character and must not be dereferenced. NULL takes this path as well,
  // as character 0.
  if (value < 0x10000) return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(Map(static_cast<WCHAR>(value))));
  for (WCHAR* p = s; *p; ++p) *p = Map(*p);
  return s;
}

template <WCHAR (*Map)(WCHAR)>
DWORD MapBuffer(LPWSTR s, DWORD length) {
  if (!s) return 0;
  // Runs for exactly length units and does not stop at a NUL.
  for (DWORD i = 0; i < length; ++i) s[i] = Map(s[i]);
  return length;
}

}  // namespace

namespace zel::text {

ULONG WideToUlong(const WCHAR* s, WCHAR** end, int base) {
  const auto setEnd = [&](const WCHAR* at) {
    if (end) *end = const_cast<WCHAR*>(at);
  };
  if (!s || base < 0 || base == 1 || base > 36) {
    setEnd(s);
    errno = EINVAL;
    return 0;
  }
  const ParsedInteger r = ReadInteger(s, base, 0xFFFFFFFFu);
  setEnd(r.end);
  if (r.overflow) {
    errno = ERANGE;
    return 0xFFFFFFFFu;
  }
  const auto value = static_cast<ULONG>(r.magnitude);
  // "-1" gives 0xFFFFFFFF. The negation is done on unsigned values, where wrapping is well
  // defined.
  return r.negative ? static_cast<ULONG>(0u - value) : value;
}

}  // namespace zel::text

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return CompareAsciiNoCase(a, b, SIZE_MAX); }
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) { return CompareAsciiNoCase(a, b, count); }
int _stricmp(const char* a, const char* b) { return CompareAsciiNoCase(a, b, SIZE_MAX); }
int _strnicmp(const char* a, const char* b, size_t count) { return CompareAsciiNoCase(a, b, count); }

errno_t wcscpy_s(WCHAR* dst, size_t cch, const WCHAR* src) {
  // Returns directly instead of through Fail, since there is no unit to put a NUL in.
  if (!dst || cch == 0) return errno = EINVAL;
  if (!src) return Fail(dst, EINVAL);
  const size_t length = zel::text::BoundedLength(src, cch);
  // No NUL among the first cch units means the text and its terminator do not fit. Nothing has
  // been copied yet, so dst ends up empty, not cut.
  if (length == cch) return Fail(dst, ERANGE);
  std::memmove(dst, src, length * sizeof(WCHAR));
  dst[length] = 0;
  return 0;
}

errno_t wcsncpy_s(WCHAR* dst, size_t cch, const WCHAR* src, size_t count) {
  if (!dst || cch == 0) return errno = EINVAL;
  if (!src) return count == 0 ? (dst[0] = 0, 0) : Fail(dst, EINVAL);
  const bool truncate = count == _TRUNCATE;
  // A count below cch can never reach cch, so it always fits: with cch 4, "abcdef" and count 3
  // stores "abc" and returns 0, while count 10 gives ERANGE.
  const size_t length = zel::text::BoundedLength(src, truncate ? cch : (count < cch ? count : cch));
  if (length == cch) {
    if (!truncate) return Fail(dst, ERANGE);
    std::memmove(dst, src, (cch - 1) * sizeof(WCHAR));
    dst[cch - 1] = 0;
    return STRUNCATE;
  }
  std::memmove(dst, src, length * sizeof(WCHAR));
  dst[length] = 0;
  return 0;
}

errno_t wcscat_s(WCHAR* dst, size_t cch, const WCHAR* src) {
  if (!dst || cch == 0) return errno = EINVAL;
  if (!src) return Fail(dst, EINVAL);
  const size_t used = zel::text::BoundedLength(dst, cch);
  if (used == cch) return Fail(dst, EINVAL);  // dst itself is not terminated
  // cch - used includes the place of the NUL, so a src that fills it completely leaves no room for
  // the terminator.
  const size_t length = zel::text::BoundedLength(src, cch - used);
  if (used + length == cch) return Fail(dst, ERANGE);
  std::memmove(dst + used, src, length * sizeof(WCHAR));
  dst[used + length] = 0;
  return 0;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  // Must come before the views are built, because their constructor reads up to the NUL.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return zel::text::CompareFolded(std::u16string_view(a), std::u16string_view(b), zel::text::DowncaseUnit);
}

int lstrlenW(LPCWSTR s) { return static_cast<int>(zel::text::WideLength(s)); }

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max) {
  if (!dst || !src) return nullptr;
  // Leaves dst untouched. Without this test max - 1 would turn into a huge size_t and lift the
  // bound.
  if (max <= 0) return dst;
  const size_t length = zel::text::BoundedLength(src, static_cast<size_t>(max - 1));
  std::memmove(dst, src, length * sizeof(WCHAR));
  dst[length] = 0;
  return dst;
}

int _wtoi(const WCHAR* s) {
  if (!s) {
    errno = EINVAL;
    return 0;
  }
  // One more than INT_MAX, so that "-2147483648" is read without overflow. The positive
  // "2147483648" passes the reader too and is caught by the INT_MAX test below.
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT_MAX) + 1;  // |INT_MIN|
  const ParsedInteger r = ReadInteger(s, 10, kLimit);
  if (r.negative) {
    if (r.overflow) errno = ERANGE;
    return r.overflow ? INT_MIN : static_cast<int>(0 - r.magnitude);
  }
  if (r.overflow || r.magnitude > INT_MAX) {
    errno = ERANGE;
    return INT_MAX;
  }
  return static_cast<int>(r.magnitude);
}

LPWSTR CharUpperW(LPWSTR s) { return MapString<zel::text::UpcaseUnit>(s); }
LPWSTR CharLowerW(LPWSTR s) { return MapString<zel::text::DowncaseUnit>(s); }
DWORD CharUpperBuffW(LPWSTR s, DWORD length) { return MapBuffer<zel::text::UpcaseUnit>(s, length); }
DWORD CharLowerBuffW(LPWSTR s, DWORD length) { return MapBuffer<zel::text::DowncaseUnit>(s, length); }
