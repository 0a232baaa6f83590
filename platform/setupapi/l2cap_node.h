// The root device node of the package's L2CAP driver: one interface of GUID_ZELL2CAP, present
// while the machine has a radio, unless the world's fault "l2cap.absent" or "l2cap.noInterface"
// (true) or the scenario's "l2cap": {"interface": false} removes it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/setupapi/device_nodes.h"

inline constexpr GUID GUID_ZELL2CAP = {0x560B81A4, 0x6656, 0x4B62, {0x98, 0x2A, 0xB2, 0x1E, 0x31, 0x3C, 0xFE, 0xD4}};

namespace zel::setupapi {

inline constexpr std::string_view kL2capAbsentFault = "l2cap.absent";
inline constexpr std::string_view kL2capNoInterfaceFault = "l2cap.noInterface";

// The node, or nothing when the driver is not installed.
std::optional<DeviceNode> L2capDriverNode();

}  // namespace zel::setupapi
