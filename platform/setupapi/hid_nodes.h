// The HID device nodes of the Bluetooth bus: one per paired classic device that offers the
// HID service (0x1124), in the "HIDClass" setup class. Under its hardware key ("Device
// Parameters") the node holds "BDAddr" (the six address bytes, most significant first) and
// "Usage" (6 keyboard, 2 mouse, 5 game pad, 4 joystick, from the device class; 0 otherwise).
// The world's fault "hid.noAddress" leaves "BDAddr" out: true for every node, an address
// text for that device's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/setupapi/device_nodes.h"

inline constexpr GUID GUID_DEVCLASS_HIDCLASS = {
    0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};

namespace zel::setupapi {

inline constexpr std::string_view kHidNoAddressFault = "hid.noAddress";
inline constexpr WORD kHidServiceClass = 0x1124;

void AppendHidClassNodes(std::vector<DeviceNode>& nodes);
// Writes the values of the HID node with this instance id under keyPath (HKEY_LOCAL_MACHINE);
// nothing for another node.
void PublishHidDeviceParameters(const std::u16string& instanceId, const std::u16string& keyPath);

}  // namespace zel::setupapi
