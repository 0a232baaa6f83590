// The "devices" section: each remote device with its services and their raw SDP attributes.
#include <map>

#include "sim/scenario_device_display.h"
#include "sim/scenario_limits.h"
#include "sim/scenario_gatt_map_section.h"
#include "sim/scenario_modem_section.h"
#include "sim/scenario_pim_phone.h"
#include "sim/scenario_remote_folder.h"
#include "sim/scenario_sections.h"
#include "sim/sdp_description.h"

namespace sim {
namespace {
// Turns the JSON array of devices into RemoteDevice values, descending from the array to a device,
// its services and their SDP attributes. Each level builds a local value and moves it out only on
// success, so the first problem stops the whole read and leaves the caller's vector untouched. The
// path grows on the way down, so that a problem names the exact member. Rules that span several
// members, such as channel against PSM or unique addresses, are checked once the members concerned
// have been read.
constexpr std::uint8_t kMaxRfcommChannel = 30;

// An L2CAP PSM is odd and the low bit of its upper byte is clear.
bool ValidPsm(std::uint16_t psm) { return (psm & 0x0101) == 0x0001; }

// Attribute ids are written "0x0100": JSON member names are strings. A value is hex bytes
// (kept as given, malformed or not) or a readable data element description.
bool ReadSdpAttributes(const Json& object, const std::string& path, ReadProblem& problem,
                       SdpAttributes* out) {
  SdpAttributes attributes;
  for (const auto& [name, value] : object.items()) {
    const std::string memberPath = MemberPath(path, name);
    std::uint64_t id = 0;
    // The number is parsed into 64 bits and checked here, because the cast to the 16-bit key below
    // would silently turn 0x10100 into 0x0100.
    if (!ParseHexNumber(name, &id) || id > 0xFFFF) {
      return problem.Fail(memberPath, "not an attribute id (\"0x0000\" to \"0xffff\")");
    }
    std::vector<std::uint8_t> bytes;
    // Only a JSON object is taken as a description; any other kind of value goes to the hex
    // reader. Both forms have the same size limit.
    const bool read = value.is_object()
                          ? ReadSdpValueDescription(value, memberPath, kMaxSdpAttributeBytes, &bytes, problem)
                          : ReadHexBytes(value, memberPath, kMaxSdpAttributeBytes, &bytes, problem);
    if (!read) return false;
    attributes[static_cast<std::uint16_t>(id)] = std::move(bytes);
  }
  *out = std::move(attributes);
  return true;
}

// Reads the plain members first and the nested "sdp" object last, after the service's own rules
// have held.
bool ReadService(const Json& value, const std::string& path, ReadProblem& problem,
                 Service* out) {
  ObjectReader r(value, path, problem);
  Service service;
  r.Unsigned("uuid", Presence::Required, &service.uuid16);
  r.String("name", Presence::Optional, kMaxServiceNameBytes, &service.name);
  r.Unsigned("rfcommChannel", Presence::Optional, &service.rfcommChannel, kMaxRfcommChannel);
  r.Unsigned("psm", Presence::Optional, &service.psm);
  r.Bool("enabled", &service.enabled);
  const Json* sdp = r.Object("sdp", kMaxSdpAttributes);
  if (!r.RejectUnknownMembers()) return false;
  // A channel left out and a written 0 both end as 0, so only contains() can tell them apart: the
  // first is allowed, the second refused.
  if (value.contains("rfcommChannel") && service.rfcommChannel == 0) {
    return problem.Fail(MemberPath(path, "rfcommChannel"), "0 is not an RFCOMM channel");
  }
  // Masked with 0x0101, 0x0019 gives 0x0001 and passes, while 0x0018 gives 0 and 0x0119 gives
  // 0x0101, and both are refused.
  if (value.contains("psm") && !ValidPsm(service.psm)) {
    return problem.Fail(MemberPath(path, "psm"),
                        "not an L2CAP PSM (odd, with the upper byte even)");
  }
  // Zero stands for "not given" here. A service with neither number is accepted.
  if (service.rfcommChannel != 0 && service.psm != 0) {
    return problem.Fail(path, "has both rfcommChannel and psm");
  }
  if (sdp && !ReadSdpAttributes(*sdp, MemberPath(path, "sdp"), problem, &service.sdpAttributes)) {
    return false;
  }
  *out = std::move(service);
  return true;
}

bool ReadDevice(const Json& value, const std::string& path, ReadProblem& problem,
                RemoteDevice* out) {
  ObjectReader r(value, path, problem);
  RemoteDevice device;
  r.BluetoothAddress("address", Presence::Required, &device.address);
  r.String("name", Presence::Optional, kMaxDeviceNameBytes, &device.name);
  r.Unsigned("class", Presence::Optional, &device.classOfDevice, 0xFFFFFFu);
  r.Bool("paired", &device.paired);
  r.Bool("trusted", &device.trusted);
  r.Bool("remembered", &device.remembered);
  r.Bool("connected", &device.connected);
  r.Bool("lowEnergy", &device.lowEnergy);
  const Json* services = r.Array("services", kMaxServicesPerDevice);
  const Json* modem = r.Object("modem");
  // These helpers read their members from this same reader, so they must run before
  // RejectUnknownMembers, which would otherwise refuse those members as unknown.
  if (!ReadRemoteFolder(r, problem, &device.remoteFolder) || !ReadPimStoreFiles(r, problem, &device.pim) ||
      !ReadDeviceDisplay(r, problem, &device.display) ||
      !ReadGattAndMessageStore(r, problem, &device) ||
      !r.RejectUnknownMembers())
    return false;
  // Nested sections wait until the device's own members are accepted, so an unknown device member
  // is reported ahead of a problem inside the modem or a service.
  if (modem && !ReadModemSection(*modem, MemberPath(path, "modem"), problem, &device.modem)) return false;
  if (services) {
    const std::string servicesPath = MemberPath(path, "services");
    for (size_t i = 0; i < services->size(); ++i) {
      Service service;
      if (!ReadService((*services)[i], IndexPath(servicesPath, i), problem, &service)) {
        return false;
      }
      device.services.push_back(std::move(service));
    }
  }
  *out = std::move(device);
  return true;
}
}  // namespace

bool ReadDevicesSection(const Json& array, const std::string& path, ReadProblem& problem,
                        std::vector<RemoteDevice>* out) {
  std::vector<RemoteDevice> devices;
  // Maps each address to the index of the device that used it first, for the message about a
  // duplicate.
  std::map<Address, size_t> indexByAddress;
  for (size_t i = 0; i < array.size(); ++i) {
    const std::string devicePath = IndexPath(path, i);
    RemoteDevice device;
    if (!ReadDevice(array[i], devicePath, problem, &device)) return false;
    // emplace keeps an existing entry, so on a duplicate the iterator points at the earlier
    // device. If entries 0 and 2 share an address, the problem is placed at the address of entry 2
    // and names entry 0.
    auto [it, inserted] = indexByAddress.emplace(device.address, i);
    if (!inserted) {
      return problem.Fail(MemberPath(devicePath, "address"),
                          "same address as " + IndexPath(path, it->second));
    }
    // Appending keeps the order of the array, which Scenario::devices promises.
    devices.push_back(std::move(device));
  }
  *out = std::move(devices);
  return true;
}

}  // namespace sim
