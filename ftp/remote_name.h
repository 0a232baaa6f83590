// The rule that keeps a name from a remote device out of local paths: only a name that is
// one plain path component may enter the folder tree.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

// False for an empty name, one made only of dots and blanks ("." and ".." among them, and
// forms such as ".. " that Windows paths trim to ".."), and a name holding "\", "/" or a
// control character.
BOOL IsSafeRemoteName(std::u16string_view displayName);
