// %NAME% expansion of REG_EXPAND_SZ text from the process environment, as reads with
// expansion (RegGetValueW, SHGetValueW) give it.
#pragma once

#include <string>
#include <string_view>

namespace zel::registry {

// A defined %NAME% becomes its value (UTF-8 to UTF-16); an undefined one, or a lone '%', stays.
std::u16string ExpandEnvironmentText(std::u16string_view text);

}  // namespace zel::registry
