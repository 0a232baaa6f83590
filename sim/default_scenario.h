// The built-in world the command line uses when no scenario file is given: the local radio,
// a paired phone, a paired headset and one unpaired computer in range.
#pragma once

#include "sim/scenario.h"

namespace sim {

Scenario DefaultScenario();

}  // namespace sim
