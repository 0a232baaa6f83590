// Case-insensitive comparison of wide names as the registry and the file system compare them:
// each UTF-16 unit is upper-cased on its own (no locale, no expansions), then compared.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace zel::text {

WCHAR UpcaseUnit(WCHAR c);
std::u16string Upcase(std::u16string_view s);
int CompareNoCase(std::u16string_view a, std::u16string_view b);  // <0, 0, >0
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }

}  // namespace zel::text
