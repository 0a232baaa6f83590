// Names formed from device, service or user text before they become key names (and, through
// the programs that show or launch them, parts of paths and command lines).
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

namespace zel::config {

// Non-empty, and free of path separators ('\' and '/'), quotes and control characters.
bool IsSafeKeyName(std::u16string_view name);
// Each of those characters replaced by '_'.
WString MakeSafeKeyName(std::u16string_view name);
// The first cchMax units of text, one fewer where the cut would split a surrogate pair.
std::u16string_view CutWholeCharacters(std::u16string_view text, size_t cchMax);

}  // namespace zel::config
