// Modem nodes of the world's phones.
#include "platform/setupapi/modem_nodes.h"

#include <algorithm>

#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "sim/world.h"

namespace zel::setupapi {
namespace {

constexpr std::uint16_t kDialupNetworking = 0x1103;
constexpr char kDefaultModemName[] = "Standard Modem over Bluetooth link";

bool HasModemNode(const sim::RemoteDevice& device) {
  return !device.lowEnergy && device.paired && device.modem &&
         std::any_of(device.services.begin(), device.services.end(),
                     [](const sim::Service& s) { return s.uuid16 == kDialupNetworking; });
}

// As the bus driver names the service's node: the address in upper case after the prefix.
std::u16string InstanceId(const sim::RemoteDevice& device) {
  const auto a = static_cast<unsigned long long>(device.address);
  const auto tag = static_cast<unsigned long>((a * 2654435761ull) & 0xFFFFFFFFull);
  return std::u16string(kDunInstancePrefix) +
         text::FormatW(u"_LOCALMFG&0000\\7&%08lX&0&%012llX_C00000000", tag, a);
}

}  // namespace

void AppendModemNodes(std::vector<DeviceNode>& nodes) {
  const bool present = sim::TheWorld().Radio().has_value();
  for (const sim::RemoteDevice& device : sim::TheWorld().Devices()) {
    if (!HasModemNode(device)) continue;
    DeviceNode node;
    node.setupClass = GUID_DEVCLASS_MODEM;
    node.instanceId = InstanceId(device);
    node.hardwareIds = {u"BTHENUM\\{00001103-0000-1000-8000-00805f9b34fb}_LOCALMFG&0000"};
    node.friendlyName =
        text::Utf8ToUtf16(device.modem->friendlyName.empty() ? kDefaultModemName : device.modem->friendlyName);
    node.present = present;
    nodes.push_back(std::move(node));
  }
}

std::optional<std::u16string> ModemNodePortName(const std::u16string& instanceId) {
  for (const sim::RemoteDevice& device : sim::TheWorld().Devices())
    if (HasModemNode(device) && _wcsicmp(InstanceId(device).c_str(), instanceId.c_str()) == 0)
      return text::FormatW(u"COM%u", device.modem->port);
  return std::nullopt;
}

}  // namespace zel::setupapi
