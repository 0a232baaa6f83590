// The device library stand-in's two exports over the world's modems.
#include "package/device_library/device_library.h"

#include <cstdio>
#include <type_traits>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/module/module_registry.h"
#include "sim/world.h"

namespace zel::package {
namespace {

// Turns the modems of the world's devices into port and modem records and registers the two
// functions that return them as a module's exports. Both start from Modems(), so they agree on
// which ports exist, and both finish in Fill, which applies the count rules. The lists are rebuilt
// on each call, so a count from one call can be out of date by the next if the world changes
// between them.
constexpr DWORD kLegacyPort = 1;

// The world's modems with a port, in device order, the first device keeping a port number.
std::vector<sim::ModemDescription> Modems() {
  std::vector<sim::ModemDescription> modems;
  for (const sim::RemoteDevice& d : sim::TheWorld().Devices()) {
    // Port 1 belongs to the legacy record, so a device modem claiming it appears in neither list.
    if (!d.modem || d.modem->port == kLegacyPort) continue;
    bool taken = false;
    // Keeps port numbers unique: devices on ports 5, 6 and 5 give two modems, and the third is
    // dropped.
    for (const auto& m : modems) taken = taken || m.port == d.modem->port;
    if (!taken) modems.push_back(*d.modem);
  }
  return modems;
}

// Copies every record or none: three records with room for two set *count to 3 and leave the
// buffer untouched. A null buffer is refused even when *count is 0, so asking for the size still
// takes a real pointer.
template <class Record>
DWORD Fill(Record* records, DWORD* count, const std::vector<Record>& all) {
  if (records == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
  if (all.size() > *count) {
    *count = static_cast<DWORD>(all.size());
    return ERROR_MORE_DATA;
  }
  for (size_t i = 0; i < all.size(); ++i) records[i] = all[i];
  *count = static_cast<DWORD>(all.size());
  return ERROR_SUCCESS;
}

DWORD ZELDEVICE_GetPorts(ZELDEVICE_PORT* records, DWORD* count) {
  std::vector<ZELDEVICE_PORT> all;
  ZELDEVICE_PORT legacy{};
  std::snprintf(legacy.szName, sizeof legacy.szName, "Communications Port (COM%u)", kLegacyPort);
  std::snprintf(legacy.szHardwareId, sizeof legacy.szHardwareId, "%s", ZELDEVICE_LEGACY_PORT_ID);
  legacy.dwPortNumber = kLegacyPort;
  // Added unconditionally, so the port list is never empty, even in a world without modems.
  all.push_back(legacy);
  for (const sim::ModemDescription& m : Modems()) {
    ZELDEVICE_PORT port{};
    std::snprintf(port.szName, sizeof port.szName, "Standard Serial over Bluetooth link (COM%u)", m.port);
    std::snprintf(port.szHardwareId, sizeof port.szHardwareId, "%s", ZELDEVICE_BLUETOOTH_PORT_ID);
    port.dwPortNumber = m.port;
    all.push_back(port);
  }
  return Fill(records, count, all);
}

DWORD ZELDEVICE_GetModems(ZELDEVICE_MODEM* records, DWORD* count) {
  std::vector<ZELDEVICE_MODEM> all;
  for (const sim::ModemDescription& m : Modems()) {
    ZELDEVICE_MODEM modem{};
    // The name goes through "%s" so that a percent sign in it is not read as a format; one longer
    // than the field is cut and still terminated.
    std::snprintf(modem.szName, sizeof modem.szName, "%s",
                  m.friendlyName.empty() ? "Standard Modem over Bluetooth link" : m.friendlyName.c_str());
    std::snprintf(modem.szAttachedTo, sizeof modem.szAttachedTo, "COM%u", m.port);
    modem.dwPortNumber = m.port;
    all.push_back(modem);
  }
  return Fill(records, count, all);
}

}  // namespace

void RegisterDeviceLibrary() {
  // Ties each function's signature to the pointer type callers use, so changing only one of them
  // fails to compile.
  static_assert(std::is_same_v<decltype(&ZELDEVICE_GetPorts), PFN_ZELDEVICE_GetPorts>);
  static_assert(std::is_same_v<decltype(&ZELDEVICE_GetModems), PFN_ZELDEVICE_GetModems>);
  zel::module::RegisterModule(ZELDEVICE_LIBRARY_NAME,
                              {{ZELDEVICE_GET_PORTS, zel::module::AsFarProc(&ZELDEVICE_GetPorts)},
                               {ZELDEVICE_GET_MODEMS, zel::module::AsFarProc(&ZELDEVICE_GetModems)}});
}

void UnregisterDeviceLibrary() { zel::module::UnregisterModule(ZELDEVICE_LIBRARY_NAME); }

}  // namespace zel::package
