// The apps bridge's Find-Me entry point.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

// bdAddr: six bytes, most significant first. 0 when the alert started, 1 when it did not.
DWORD ZELAPPS_Alert(const BYTE* bdAddr);

}  // namespace orvapiM
