// Fault values as numbers.
#include "sim/fault_number.h"

#include <string>

#include "sim/world.h"

namespace sim {

std::optional<std::int64_t> NumberFault(std::string_view name) {
  const std::optional<FaultValue> value = TheWorld().Fault(name);
  if (!value) return std::nullopt;
  if (const auto* n = std::get_if<std::int64_t>(&*value)) return *n;
  if (const auto* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
  if (const auto* text = std::get_if<std::string>(&*value)) {
    try {
      return static_cast<std::int64_t>(std::stoull(*text, nullptr, 0));
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace sim
