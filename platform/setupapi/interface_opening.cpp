// Resolving device-interface paths against the nodes present in the world at the open.
#include "platform/setupapi/interface_opening.h"

#include "platform/file/device_interface.h"
#include "platform/setupapi/device_nodes.h"
#include "platform/text/case_fold.h"

namespace zel::setupapi {

bool IsPresentInterfacePath(std::u16string_view path) {
  for (const DeviceNode& node : CollectDeviceNodes()) {
    if (!node.present) continue;
    for (const DeviceInterface& entry : node.interfaces)
      if (text::EqualsNoCase(entry.path, path)) return true;
  }
  return false;
}

void InstallInterfaceOpening() { file::SetDeviceInterfaceResolver(&IsPresentInterfacePath); }

}  // namespace zel::setupapi
