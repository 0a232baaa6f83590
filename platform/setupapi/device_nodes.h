// The device nodes the simulated world gives the machine, as the device manager would list
// them. A paired low-energy device has one node with the low-energy device interface and one
// node per GATT service, whose interface class is the service's UUID on the Bluetooth base.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::setupapi {

struct DeviceInterface {
  GUID interfaceClass;
  std::u16string path;  // "\\?\..." ending in the class GUID
};

struct DeviceNode {
  GUID setupClass;
  std::u16string instanceId;
  std::vector<std::u16string> hardwareIds;
  std::u16string friendlyName;
  std::u16string containerId;  // "{...}" (SPDRP_CONTAINER_ID); empty: the node has none
  bool present = true;
  std::vector<DeviceInterface> interfaces;
};

// Every node, in the world's device order. Device addresses appear in paths and ids as twelve
// hex digits ("Dev_001122aabbcc", lower case as the original writes them).
std::vector<DeviceNode> CollectDeviceNodes();

// The lower-case braced text of a GUID, as device paths carry it.
std::u16string GuidPathText(const GUID& guid);

}  // namespace zel::setupapi
