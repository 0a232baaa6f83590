// Number formats of the store's subkey names.
#include "config/settings_names.h"

#include <string>

namespace zel::config {

// Turns numbers into subkey names and back: 7 becomes "0007" here and "7" in FormatDecimal, 12345
// keeps its five digits in both, and ParseDecimal reads either form.
WString FormatEntryNumber(DWORD dwNumber) {
  WString digits = FormatDecimal(dwNumber);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), u'0');
  return digits;
}

WString FormatDecimal(DWORD dwNumber) {
  const std::string narrow = std::to_string(dwNumber);
  return WString(narrow.begin(), narrow.end());
}

bool ParseDecimal(LPCWSTR szText, DWORD& dwNumber) {
  if (szText == nullptr) return false;
  const WCHAR* p = szText;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') ++p;
  if (*p == u'+') ++p;
  if (*p < u'0' || *p > u'9') return false;
  unsigned long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - u'0');
    // Checking after each digit keeps the 64-bit value from wrapping on long input; 4294967295
    // passes, 4294967296 is refused with dwNumber unchanged.
    if (value > 0xFFFFFFFFull) return false;
  }
  dwNumber = static_cast<DWORD>(value);
  return true;
}

}  // namespace zel::config
