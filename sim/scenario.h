// Everything a world holds, as one value: what a scenario file loads and what a snapshot returns.
#pragma once

#include <optional>
#include <vector>

#include "sim/faults.h"
#include "sim/local_radio.h"
#include "sim/platform_switches.h"
#include "sim/remote_device.h"
#include "sim/vr_status_step.h"

namespace sim {

struct Scenario {
  std::optional<LocalRadio> radio;  // empty: the machine has no Bluetooth radio
  std::vector<RemoteDevice> devices;  // in the order they were added; addresses are unique
  Faults faults;
  PlatformSwitches platform;
  std::vector<VrStatusStep> vr{};  // the statuses voice-recognition operations bring

  bool operator==(const Scenario&) const = default;
};

}  // namespace sim
