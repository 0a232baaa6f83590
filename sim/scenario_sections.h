// Readers for the sections of a scenario document, one per file, used by the loader.
#pragma once

#include <optional>
#include <vector>

#include "sim/json_reader.h"
#include "sim/scenario.h"

namespace sim {

bool ReadRadioSection(const Json& value, const std::string& path, ReadProblem& problem,
                      std::optional<LocalRadio>* out);
bool ReadDevicesSection(const Json& array, const std::string& path, ReadProblem& problem,
                        std::vector<RemoteDevice>* out);
bool ReadFaultsSection(const Json& object, const std::string& path, ReadProblem& problem,
                       Faults* out);
bool ReadPlatformSection(const Json& value, const std::string& path, ReadProblem& problem,
                         PlatformSwitches* out);

}  // namespace sim
