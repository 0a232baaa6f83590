// The modem device nodes of the Bluetooth bus: one per paired classic device that offers
// dial-up networking (0x1103) and has a modem, in the modem setup class, with the modem's
// friendly name and, under its device key ("Device Parameters"), "PortName" "COM<port>".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/setupapi/device_nodes.h"

inline constexpr GUID GUID_DEVCLASS_MODEM = {
    0x4D36E96D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

namespace zel::setupapi {

inline constexpr char16_t kDunInstancePrefix[] = u"BTHENUM\\{00001103-0000-1000-8000-00805F9B34FB}";

void AppendModemNodes(std::vector<DeviceNode>& nodes);
// The "PortName" of the modem node with this instance id; nothing for another node.
std::optional<std::u16string> ModemNodePortName(const std::u16string& instanceId);

}  // namespace zel::setupapi
