// Splitting "path,-id" icon locations.
#include "desktop/icon_location_split.h"

#include "platform/shell/shell_strings.h"

namespace zel::desktop {

IconLocation SplitIconLocation(std::u16string_view location) {
  IconLocation result{std::u16string(location), 0};
  for (size_t i = location.size(); i-- > 1;) {
    const char16_t c = location[i];
    if (c == u'\\' || c == u'/') break;
    if (c != u',') continue;
    std::u16string number(location.substr(i + 1));
    if (!number.empty() && number.front() == u'-') number.erase(0, 1);
    const int index = StrToIntW(number.c_str());
    if (index != 0) result = {std::u16string(location.substr(0, i)), index};
    break;
  }
  return result;
}

}  // namespace zel::desktop
