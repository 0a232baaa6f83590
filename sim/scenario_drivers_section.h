// The scenario's "drivers" section: the package's stack and audio drivers.
#pragma once

#include <string>

#include "sim/drivers_description.h"
#include "sim/json_reader.h"

namespace sim {

bool ReadDriversSection(const Json& value, const std::string& path, ReadProblem& problem, DriversDescription* out);

}  // namespace sim
