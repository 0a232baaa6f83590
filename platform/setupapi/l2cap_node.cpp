// The L2CAP driver's root node, from the world's radio and faults.
#include "platform/setupapi/l2cap_node.h"

#include <variant>

#include "platform/setupapi/setupapi.h"
#include "sim/world.h"

namespace zel::setupapi {

std::optional<DeviceNode> L2capDriverNode() {
  auto& world = sim::TheWorld();
  for (std::string_view fault : {kL2capAbsentFault, kL2capNoInterfaceFault})
    if (const auto on = world.Fault(fault); on && std::holds_alternative<bool>(*on) && std::get<bool>(*on))
      return std::nullopt;
  if (!world.Snapshot().l2cap.interface) return std::nullopt;
  DeviceNode node;
  node.setupClass = GUID_DEVCLASS_BLUETOOTH;
  node.instanceId = u"ROOT\\BLUETOOTH\\0000";
  node.hardwareIds = {u"root\\zell2cap"};
  node.friendlyName = u"Bluetooth L2CAP Interface";
  // A root node hangs on the radio's bus driver: without a radio it is not started.
  node.present = world.Radio().has_value();
  node.interfaces.push_back({GUID_ZELL2CAP, u"\\\\?\\root#bluetooth#0000#" + GuidPathText(GUID_ZELL2CAP)});
  return node;
}

}  // namespace zel::setupapi
