// Everything a world holds, as one value: what a scenario file loads and what a snapshot returns.
#pragma once

#include <optional>
#include <vector>

#include "sim/active_sync_machine.h"
#include "sim/drivers_description.h"
#include "sim/faults.h"
#include "sim/l2cap_scenario.h"
#include "sim/local_radio.h"
#include "sim/platform_switches.h"
#include "sim/printer_world.h"
#include "sim/remote_device.h"
#include "sim/vr_status_step.h"

namespace sim {

struct Scenario {
  std::optional<LocalRadio> radio;  // empty: the machine has no Bluetooth radio
  std::vector<RemoteDevice> devices;  // in the order they were added; addresses are unique
  Faults faults;
  PlatformSwitches platform;
  std::vector<VrStatusStep> vr{};  // the statuses voice-recognition operations bring
  PrinterWorld printers{};  // the spooler, printers, printer devices and drivers
  L2capScenario l2cap{};  // the L2CAP driver and its peers
  DriversDescription drivers{};  // the package's stack and audio drivers
  ActiveSyncMachine activeSync{};  // the mobile device center, when installed

  bool operator==(const Scenario&) const = default;
};

}  // namespace sim
