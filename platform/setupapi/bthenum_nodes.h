// The Bluetooth bus's service nodes ("BTHENUM"): one per service of every paired classic
// device, in the setup class of virtual Bluetooth devices, carrying the device's container id.
// Their instance ids end in "&<12 hex digits of the address>_C00000000".
#pragma once

#include <vector>

#include "platform/base/win_types.h"
#include "platform/setupapi/device_nodes.h"

inline constexpr GUID GUID_BLUETOOTH_VIRTUAL = {
    0xC7C038AD, 0x1F2D, 0x44D4, {0xB2, 0xFE, 0xD9, 0x12, 0xBE, 0x20, 0xE6, 0xD5}};

namespace zel::setupapi {

void AppendBthEnumNodes(std::vector<DeviceNode>& nodes);

}  // namespace zel::setupapi
