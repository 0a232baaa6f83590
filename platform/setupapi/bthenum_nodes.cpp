// BTHENUM service nodes of the world's paired classic devices.
#include "platform/setupapi/bthenum_nodes.h"

#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/device_display.h"
#include "sim/world.h"

namespace zel::setupapi {

void AppendBthEnumNodes(std::vector<DeviceNode>& nodes) {
  auto& world = sim::TheWorld();
  const bool present = world.Radio().has_value();
  for (const auto& device : world.Devices()) {
    if (device.lowEnergy || !device.paired) continue;
    const auto a = static_cast<unsigned long long>(device.address);
    const auto tag = static_cast<unsigned long>((a * 2654435761ull) & 0xFFFFFFFFull);
    for (const auto& service : device.services) {
      DeviceNode node;
      node.setupClass = GUID_BLUETOOTH_VIRTUAL;
      node.instanceId = text::FormatW(u"BTHENUM\\{%08lX-0000-1000-8000-00805F9B34FB}_LOCALMFG&0000\\7&%08lX&0&%012llX_C00000000",
                                      static_cast<unsigned long>(service.uuid16), tag, a);
      node.hardwareIds = {text::FormatW(u"BTHENUM\\{%08lx-0000-1000-8000-00805f9b34fb}_LOCALMFG&0000",
                                        static_cast<unsigned long>(service.uuid16))};
      node.friendlyName = text::Utf8ToUtf16(service.name);
      node.containerId = text::Utf8ToUtf16(sim::ContainerIdOf(device));
      node.present = present;
      nodes.push_back(std::move(node));
    }
  }
}

}  // namespace zel::setupapi
