// Reading the scenario's "activeSync" section (sim/SCENARIO.md).
#pragma once

#include <string>

#include "sim/active_sync_machine.h"
#include "sim/json_reader.h"

namespace sim {

bool ReadActiveSyncSection(const Json& value, const std::string& path, ReadProblem& problem, ActiveSyncMachine* out);

}  // namespace sim
