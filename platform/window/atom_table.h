// The one table of names behind registered window messages and class atoms: a name keeps
// its id (from 0xC000) for the life of the process, compared case-insensitively.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

namespace zel::window {

// 0 with ERROR_INVALID_PARAMETER for an empty name or one over 255 units, and
// ERROR_NOT_ENOUGH_MEMORY once the 0x4000 ids are gone.
WORD AddNameAtom(std::u16string_view name);

}  // namespace zel::window
