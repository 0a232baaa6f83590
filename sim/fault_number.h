// A fault's value read as a number: a JSON number, a boolean (1 or 0) or a numeric text
// ("0x8007048F"); none when the fault is not set or is not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

std::optional<std::int64_t> NumberFault(std::string_view name);

}  // namespace sim
