// Fault switches: named values that stand-ins consult to misbehave on purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace sim {

using FaultValue = std::variant<bool, std::int64_t, std::string>;
using Faults = std::map<std::string, FaultValue, std::less<>>;

}  // namespace sim
