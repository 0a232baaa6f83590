// Names of the stack server's requests and events, generated from their tables.
#include "sim/stack_server_ops.h"

#include <array>

namespace sim {
namespace {
// Turns enum values into names and back by using the value as an index into a name array built
// from the same macro list as the enum, so the two can't drift apart.
#define SIM_STACK_NAME_ENTRY(name) std::string_view(#name),
constexpr std::array kOpNames{SIM_STACK_OPERATIONS(SIM_STACK_NAME_ENTRY)};
constexpr std::array kEventNames{SIM_STACK_EVENTS(SIM_STACK_NAME_ENTRY)};
#undef SIM_STACK_NAME_ENTRY

template <class Enum, size_t N>
std::optional<Enum> ByName(const std::array<std::string_view, N>& names, std::string_view name) {
  // Exact, case-sensitive match; the index found is the enum value.
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  return std::nullopt;
}
}  // namespace

std::string_view StackOpName(StackOp op) {
  const auto i = static_cast<size_t>(op);
  // A number outside the table, such as one cast from an integer, gives "?".
  return i < kOpNames.size() ? kOpNames[i] : std::string_view("?");
}

std::string_view StackEventName(StackEventKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < kEventNames.size() ? kEventNames[i] : std::string_view("?");
}

std::optional<StackOp> StackOpByName(std::string_view name) { return ByName<StackOp>(kOpNames, name); }

std::optional<StackEventKind> StackEventByName(std::string_view name) {
  return ByName<StackEventKind>(kEventNames, name);
}

}  // namespace sim
