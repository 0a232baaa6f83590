// The clipboard's contents as the data object reads them, without opening the clipboard.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::clipboard::detail {

// The bytes of a format, none when the clipboard lacks it.
std::optional<std::vector<BYTE>> FormatBytes(UINT format);

}  // namespace zel::clipboard::detail
