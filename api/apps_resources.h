// Resource strings of the package's resource library, read under the resource guard as every
// apps-bridge entry reads them.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

// At most maxChars characters; empty when the library or the string is missing.
WString AppsResourceString(UINT id, int maxChars = 1023);

}  // namespace orvapiM
