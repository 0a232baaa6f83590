// The L2CAP driver's root node, from the world's radio and faults.
#include "platform/setupapi/l2cap_node.h"

#include <variant>

#include "platform/setupapi/setupapi.h"
#include "sim/world.h"

namespace zel::setupapi {

std::optional<DeviceNode> L2capDriverNode() {
  auto& world = sim::TheWorld();
  if (const auto absent = world.Fault(kL2capAbsentFault); absent && std::holds_alternative<bool>(*absent) &&
                                                           std::get<bool>(*absent))
    return std::nullopt;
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
