// GroupedDigits.
#include "core/grouped_digits.h"

#include "platform/text/format.h"

WString GroupedDigits(ULONGLONG n, const WString& separator) {
  WString text;
  while (n > 999) {
    text.insert(0, separator + zel::text::FormatW(u"%03u", static_cast<UINT>(n % 1000)));
    n /= 1000;
  }
  return zel::text::FormatW(u"%llu", n) + text;
}
