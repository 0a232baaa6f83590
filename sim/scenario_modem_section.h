// Reading a device's "modem" member (sim/SCENARIO.md).
#pragma once

#include <optional>
#include <string>

#include "sim/json_reader.h"
#include "sim/modem.h"

namespace sim {

bool ReadModemSection(const Json& value, const std::string& path, ReadProblem& problem,
                      std::optional<ModemDescription>* out);

}  // namespace sim
