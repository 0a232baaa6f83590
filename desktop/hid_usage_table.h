// The virtual-key code to HID keyboard usage (page 7) table of the HID role; 0 = not sent.
#pragma once

#include <array>

#include "platform/base/win_types.h"

namespace zel::desktop {

const std::array<BYTE, 256>& HidUsageTable();

}  // namespace zel::desktop
