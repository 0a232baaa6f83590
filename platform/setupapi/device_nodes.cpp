// Device nodes of the world's paired low-energy devices and their GATT services, and the
// package's L2CAP driver.
#include "platform/setupapi/device_nodes.h"
#include "platform/setupapi/printer_nodes.h"

#include "platform/setupapi/bthenum_nodes.h"
#include "platform/setupapi/hid_nodes.h"
#include "platform/setupapi/l2cap_node.h"
#include "platform/setupapi/modem_nodes.h"
#include "platform/setupapi/setupapi.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::setupapi {

namespace {

// Turns the world's devices into a flat list of device nodes. CollectDeviceNodes skips devices
// that are not both low-energy and paired, and for the rest emits one LeDeviceNode followed by a
// GattServiceNode per service. Ids and paths are built from the address, a tag computed from it
// and, for services, an index, so an unchanged world gives the same text again. A 16-bit service
// UUID fills the first field of the Bluetooth base UUID: 0x180F gives
// {0000180f-0000-1000-8000-00805f9b34fb}.
GUID ServiceGuid(WORD uuid16) {
  return GUID{uuid16, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
}

// The per-device part of instance ids, as the bus driver makes it up.
DWORD InstanceTag(sim::Address address) { return static_cast<DWORD>((address * 2654435761ull) & 0xFFFFFFFFull); }

unsigned long long Bits(sim::Address address) { return static_cast<unsigned long long>(address); }

DeviceNode LeDeviceNode(const sim::RemoteDevice& device, bool present) {
  const auto a = Bits(device.address);
  const DWORD tag = InstanceTag(device.address);
  DeviceNode node;
  node.setupClass = GUID_DEVCLASS_BLUETOOTH;
  // The width of 12 keeps leading zeros: address 0x1122AABBCC prints as 001122AABBCC here, and in
  // lower case in the hardware id and the path.
  node.instanceId = text::FormatW(u"BTHLE\\DEV_%012llX\\7&%08lX&0&%012llX", a, tag, a);
  node.hardwareIds = {text::FormatW(u"BTHLE\\Dev_%012llx", a)};
  node.friendlyName = text::Utf8ToUtf16(device.name);
  node.present = present;
  // The path repeats the parts of the instance id with # in place of the backslashes, then ends in
  // the class GUID.
  node.interfaces.push_back({GUID_BLUETOOTHLE_DEVICE_INTERFACE,
                             text::FormatW(u"\\\\?\\BTHLE#Dev_%012llx#7&%08lx&0&%012llx#", a, tag, a) +
                                 GuidPathText(GUID_BLUETOOTHLE_DEVICE_INTERFACE)});
  return node;
}

DeviceNode GattServiceNode(const sim::RemoteDevice& device, const sim::Service& service, unsigned index,
                           bool present) {
  const auto a = Bits(device.address);
  const DWORD tag = InstanceTag(device.address);
  const GUID guid = ServiceGuid(service.uuid16);
  const std::u16string guidText = GuidPathText(guid);
  DeviceNode node;
  node.setupClass = GUID_DEVCLASS_BLUETOOTH;
  // Upcase covers the GUID text too, while the interface path below stays in lower case. The index
  // tells apart two services of one device that share a UUID.
  node.instanceId = text::Upcase(text::FormatW(
      u"BTHLEDevice\\%s_Dev_VID&000000_PID&0000_REV&0000_%012llx\\8&%08lx&0&%04x", guidText.c_str(), a, tag, index));
  node.hardwareIds = {text::FormatW(u"BTHLEDevice\\%s_Dev_VID&000000_PID&0000_REV&0000", guidText.c_str()),
                      text::FormatW(u"BTHLEDevice\\%s", guidText.c_str())};
  node.friendlyName =
      service.name.empty() ? u"Bluetooth LE Generic Attribute Service" : text::Utf8ToUtf16(service.name);
  node.present = present;
  node.interfaces.push_back(
      {guid, text::FormatW(u"\\\\?\\BTHLEDevice#%s_Dev_VID&000000_PID&0000_REV&0000_%012llx#8&%08lx&0&%04x#",
                           guidText.c_str(), a, tag, index) +
                 guidText});
  return node;
}

}  // namespace

std::u16string GuidPathText(const GUID& g) {
  return text::FormatW(u"{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1,
                       g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                       g.Data4[6], g.Data4[7]);
}

std::vector<DeviceNode> CollectDeviceNodes() {
  auto& world = sim::TheWorld();
  // Nodes of Bluetooth devices hang below the radio: without one they are not present.
  const bool present = world.Radio().has_value();
  std::vector<DeviceNode> nodes;
  for (const auto& device : world.Devices()) {
    if (!device.lowEnergy || !device.paired) continue;
    nodes.push_back(LeDeviceNode(device, present));
    unsigned index = 1;
    for (const auto& service : device.services) nodes.push_back(GattServiceNode(device, service, index++, present));
  }
  AppendBthEnumNodes(nodes);
  AppendModemNodes(nodes);
  AppendHidClassNodes(nodes);
  AppendPrinterNodes(nodes);
  if (std::optional<DeviceNode> l2cap = L2capDriverNode()) nodes.push_back(std::move(*l2cap));
  return nodes;
}

}  // namespace zel::setupapi
