// Reading the L2CAP driver's sections of a scenario: "l2cap" (the driver, its version, channel
// MTUs and link keys) and "l2capIncoming" (peers that connect to this machine).
#pragma once

#include "sim/json_reader.h"
#include "sim/l2cap_scenario.h"

namespace sim {

inline constexpr size_t kMaxL2capEntries = 256;
inline constexpr size_t kMaxL2capSendBytes = 4096;

// Asks top for both members (so they count as known) and reads those present into *out.
bool ReadL2capSections(ObjectReader& top, ReadProblem& problem, L2capScenario* out);

}  // namespace sim
