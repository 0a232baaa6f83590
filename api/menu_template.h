// Reading a standard menu template (a menu resource of another module): the text of the item
// with a command identifier inside the menu's first pop-up, as the menu calls would show it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/base/win_types.h"

namespace orvapiM {

// Empty when the template is malformed (truncated, unterminated text, nesting deeper than
// kMaxMenuDepth, not version 0), has no pop-up at position 0, or no item of that identifier.
inline constexpr int kMaxMenuDepth = 8;
std::optional<std::u16string> FirstPopupItemText(std::span<const BYTE> menuTemplate, WORD commandId);

}  // namespace orvapiM
