// HID nodes of the world's paired classic devices with the HID service, and their hardware keys.
#include "platform/setupapi/hid_nodes.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "platform/registry/registry.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::setupapi {
namespace {

bool HasHidNode(const sim::RemoteDevice& device) {
  return device.paired && !device.lowEnergy &&
         std::any_of(device.services.begin(), device.services.end(),
                     [](const sim::Service& s) { return s.uuid16 == kHidServiceClass; });
}

std::u16string InstanceId(const sim::RemoteDevice& device) {
  return text::FormatW(u"HID\\{00001124-0000-1000-8000-00805F9B34FB}_LOCALMFG&0000\\9&%012llX&0&0000",
                       static_cast<unsigned long long>(device.address));
}

// The peripheral's minor class: bits 6-7 keyboard and pointing, bits 2-5 the kind.
DWORD UsageOf(std::uint32_t classOfDevice) {
  if ((classOfDevice & 0x1F00) != 0x0500) return 0;  // not a peripheral
  if ((classOfDevice & 0x40) != 0) return 6;
  if ((classOfDevice & 0x80) != 0) return 2;
  switch ((classOfDevice >> 2) & 0x0F) {
    case 1: return 4;
    case 2: return 5;
    default: return 0;
  }
}

bool AddressLeftOut(const sim::RemoteDevice& device) {
  const std::optional<sim::FaultValue> fault = sim::TheWorld().Fault(kHidNoAddressFault);
  if (!fault) return false;
  if (const bool* all = std::get_if<bool>(&*fault)) return *all;
  if (const auto* text = std::get_if<std::string>(&*fault)) return sim::ParseAddress(*text) == device.address;
  return false;
}

}  // namespace

void AppendHidClassNodes(std::vector<DeviceNode>& nodes) {
  const bool present = sim::TheWorld().Radio().has_value();
  for (const sim::RemoteDevice& device : sim::TheWorld().Devices()) {
    if (!HasHidNode(device)) continue;
    DeviceNode node;
    node.setupClass = GUID_DEVCLASS_HIDCLASS;
    node.instanceId = InstanceId(device);
    node.hardwareIds = {u"HID\\{00001124-0000-1000-8000-00805f9b34fb}_LOCALMFG&0000"};
    node.friendlyName = text::Utf8ToUtf16(device.name);
    node.present = present;
    nodes.push_back(std::move(node));
  }
}

void PublishHidDeviceParameters(const std::u16string& instanceId, const std::u16string& keyPath) {
  for (const sim::RemoteDevice& device : sim::TheWorld().Devices()) {
    if (!HasHidNode(device) || !text::EqualsNoCase(InstanceId(device), instanceId)) continue;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    if (AddressLeftOut(device)) {
      RegDeleteValueW(key, u"BDAddr");
    } else {
      BYTE address[6];
      for (int i = 0; i < 6; ++i) address[i] = static_cast<BYTE>(device.address >> (8 * (5 - i)));
      RegSetValueExW(key, u"BDAddr", 0, REG_BINARY, address, sizeof address);
    }
    const DWORD usage = UsageOf(device.classOfDevice);
    RegSetValueExW(key, u"Usage", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&usage), sizeof usage);
    RegCloseKey(key);
    return;
  }
}

}  // namespace zel::setupapi
