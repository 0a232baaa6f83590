// Checks and splits a subkey path ("Software\\Veltrix\\Devices") into its key names.
#pragma once

#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::registry {

// Deepest path accepted, so a hostile path cannot make a walk unbounded.
inline constexpr size_t kMaxKeyDepth = 512;

// A null or empty path gives no parts. One trailing backslash is allowed; an empty name
// elsewhere (leading or doubled backslash) is ERROR_BAD_PATHNAME; a name longer than 255
// characters, or a path deeper than kMaxKeyDepth, is ERROR_INVALID_PARAMETER.
DWORD SplitKeyPath(std::u16string_view path, std::vector<std::u16string_view>* parts);

// Joins base and sub with a backslash (either may be empty), without sub's trailing backslash.
std::u16string JoinKeyPath(std::u16string_view base, std::u16string_view sub);

}  // namespace zel::registry
