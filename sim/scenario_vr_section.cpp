// Reading the "vr" list: each entry an operation (its name or number), a status and a text.
#include "sim/scenario_vr_section.h"

#include <array>
#include <limits>
#include <string_view>

namespace sim {
namespace {

constexpr std::array<std::string_view, 5> kOperationNames = {"train", "cancel", "hangup", "done", "back"};
constexpr std::string_view kNotAnOperation = "not an operation (train, cancel, hangup, done, back or 1 to 5)";

// A name, or a number (JSON or "0x" text) from 1 to 5.
bool ReadOperation(ObjectReader& r, const Json& entry, ReadProblem& problem, std::uint32_t* out) {
  const std::string path = MemberPath(r.Path(), "operation");
  const Json* value = entry.is_object() && entry.contains("operation") ? &entry["operation"] : nullptr;
  if (value && value->is_string() && !value->get<std::string>().starts_with("0x")) {
    std::string name;
    if (!r.String("operation", Presence::Required, 16, &name)) return false;
    for (size_t i = 0; i < kOperationNames.size(); ++i) {
      if (name == kOperationNames[i]) {
        *out = static_cast<std::uint32_t>(i + 1);
        return true;
      }
    }
    return problem.Fail(path, kNotAnOperation);
  }
  std::uint32_t number = 0;
  if (!r.Unsigned("operation", Presence::Required, &number, std::uint32_t{5}) || !r.Ok()) return false;
  if (number == 0) return problem.Fail(path, kNotAnOperation);
  *out = number;
  return true;
}

}  // namespace

bool ReadVrSection(const Json& array, const std::string& path, ReadProblem& problem, std::vector<VrStatusStep>* out) {
  std::vector<VrStatusStep> steps;
  for (size_t i = 0; i < array.size(); ++i) {
    ObjectReader r(array[i], IndexPath(path, i), problem);
    if (!r.Ok()) return false;
    VrStatusStep step;
    std::uint32_t status = 0;
    if (!ReadOperation(r, array[i], problem, &step.operation) ||
        !r.Unsigned("status", Presence::Optional, &status) || !r.Ok() ||
        !r.String("text", Presence::Optional, kMaxVrTextBytes, &step.text) || !r.RejectUnknownMembers())
      return false;
    step.status = static_cast<std::int32_t>(status);
    steps.push_back(std::move(step));
  }
  *out = std::move(steps);
  return true;
}

}  // namespace sim
