// Checks of the names callers pass: bounded scans of their strings, and the code a call
// answers when a path or name does not fit.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

namespace zel::registry {

// A null name is the empty (default) one. ERROR_INVALID_PARAMETER past REG_MAX_VALUE_NAME_CHARS.
DWORD ValueNameArg(LPCWSTR name, std::u16string_view* out);
// A null path is the empty one. ERROR_INVALID_PARAMETER for a path too long to be a key path.
DWORD SubkeyArg(LPCWSTR path, std::u16string_view* out);

}  // namespace zel::registry
