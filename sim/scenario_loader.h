// Scenario files: JSON describing the radio, the devices with their services, and faults
// (the format is in sim/SCENARIO.md). The file is untrusted: it is bounded and checked, and a
// bad one yields the path of the first bad field, never an exception.
#pragma once

#include <string>
#include <string_view>

#include "sim/scenario.h"

namespace sim {

struct LoadResult {
  bool ok = false;
  std::string error;  // "devices[1].address: not a Bluetooth address"; empty when ok
};

// *out is changed only when the result is ok.
LoadResult ParseScenario(std::string_view text, Scenario* out);
LoadResult LoadScenarioFile(const std::string& path, Scenario* out);

}  // namespace sim
