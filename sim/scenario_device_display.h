// The display members of a scenario device: "containerId", "shellIcon", "inDevicesFolder".
#pragma once

#include "sim/device_display.h"
#include "sim/json_reader.h"

namespace sim {

inline constexpr size_t kMaxShellIconBytes = 1024;

// containerId: a braced GUID text; shellIcon: at most kMaxShellIconBytes bytes without control
// characters. Problems as "devices[i].containerId: <what>".
bool ReadDeviceDisplay(ObjectReader& reader, ReadProblem& problem, DeviceDisplay* out);

}  // namespace sim
