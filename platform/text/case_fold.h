// Case-insensitive comparison of wide names as the registry and the file system compare them:
// each UTF-16 unit is upper-cased on its own (no locale, no expansions), then compared.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace zel::text {

WCHAR UpcaseUnit(WCHAR c);
WCHAR DowncaseUnit(WCHAR c);  // the inverse of UpcaseUnit on every pair it maps
std::u16string Upcase(std::u16string_view s);
int CompareNoCase(std::u16string_view a, std::u16string_view b);  // <0, 0, >0
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }

// Compares unit by unit after passing each through fold; a proper prefix sorts first.
template <class CharT, class Fold>
int CompareFolded(std::basic_string_view<CharT> a, std::basic_string_view<CharT> b, Fold fold) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto x = fold(a[i]);
    const auto y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace zel::text
