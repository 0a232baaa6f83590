// The attribute values of listing entries: permissions, sizes and OBEX times.
#include "ftp/listing_parser.h"

// Turns attribute texts into bits, numbers and yes-or-no answers, and permission bits back into
// text. The functions share no state, and the two that can refuse a text answer FALSE. Repeated
// letters in a permission text change nothing, and a text without a known letter gives 0.
WORD ParsePermText(std::u16string_view text) {
  WORD bits = 0;
  for (WCHAR c : text) {
    if (c == u'R') bits |= LISTING_PERM_READ;
    if (c == u'W') bits |= LISTING_PERM_WRITE;
    if (c == u'D') bits |= LISTING_PERM_DELETE;
  }
  return bits;
}

// Bits 5 give "RD". Three letters and the NUL are the most that is written.
void FormatPermText(WORD wBits, WCHAR* out) {
  if (wBits & LISTING_PERM_READ) *out++ = u'R';
  if (wBits & LISTING_PERM_WRITE) *out++ = u'W';
  if (wBits & LISTING_PERM_DELETE) *out++ = u'D';
  *out = 0;
}

BOOL ParseListingSize(std::u16string_view text, ULONGLONG& ullSize) {
  const auto isBlank = [](WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return FALSE;
  ULONGLONG value = 0;
  for (WCHAR c : text) {
    if (c < u'0' || c > u'9') return FALSE;
    const ULONGLONG digit = static_cast<ULONGLONG>(c - u'0');
    // Tested before multiplying, so the value cannot wrap: 18446744073709551615 still passes,
    // while a last digit of 6 is refused.
    if (value > (~0ULL - digit) / 10) return FALSE;
    value = value * 10 + digit;
  }
  // Written only on success; a refused text leaves the caller's number alone.
  ullSize = value;
  return TRUE;
}

namespace {

// The number in text[at, at + n) when every character is a digit, else -1.
int Digits(std::u16string_view text, size_t at, size_t n) {
  int value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

BOOL IsObexTimeText(std::u16string_view text) {
  // The length is settled first, so the fixed positions read below all exist.
  if (text.size() == 16) {
    if (text[15] != u'Z') return FALSE;
  } else if (text.size() != 15) {
    return FALSE;
  }
  if (text[8] != u'T') return FALSE;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 4, 2);
  const int day = Digits(text, 6, 2);
  const int hour = Digits(text, 9, 2);
  const int minute = Digits(text, 11, 2);
  const int second = Digits(text, 13, 2);
  // A leap second (60) is a time a clock can show.
  return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
                 minute >= 0 && minute <= 59 && second >= 0 && second <= 60
             ? TRUE
             : FALSE;
}
