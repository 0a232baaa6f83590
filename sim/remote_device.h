// A remote device the world knows of: identity, pairing and connection state, services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/address.h"
#include "sim/gatt_description.h"
#include "sim/map_store_description.h"
#include "sim/device_display.h"
#include "sim/modem.h"
#include "sim/pim_store_files.h"
#include "sim/remote_version.h"
#include "sim/service.h"

namespace sim {

struct RemoteDevice {
  Address address = 0;
  std::string name;  // UTF-8, at most 248 bytes as on the air
  std::uint32_t classOfDevice = 0;  // 24 bits
  bool paired = false;  // a link key exists (what the platform reports as authenticated)
  bool trusted = false;  // may connect without asking the user
  bool remembered = false;  // kept in the local device list
  bool connected = false;
  bool lowEnergy = false;
  RemoteVersion version;
  std::int8_t rssi = -60;  // signal strength in dBm, as the link reports it while connected
  std::vector<Service> services;
  // The host directory holding its OBEX folder tree (sim/scenario_remote_folder.h); "": none.
  std::string remoteFolder;
  std::optional<ModemDescription> modem;  // the modem behind its dial-up port, if any
  // The files its IrMC phone book, calendar and notes come from (sim/scenario_pim_phone.h).
  PimStoreFiles pim;
  std::optional<GattDescription> gatt;  // a low-energy device's GATT server, if it has one
  std::optional<MapStoreDescription> messageStore;  // behind its message-access service, if any
  // Its container id and its entry in the shell's devices folder (sim/device_display.h).
  DeviceDisplay display;
  // Richer per-device contents (folders, phone book, calendar, modem, GATT) join as optional
  // sections here, so a device without them stays as small as this.

  bool operator==(const RemoteDevice&) const = default;
};

}  // namespace sim
