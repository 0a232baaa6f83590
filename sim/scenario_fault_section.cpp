// The "faults" section: fault switch name -> true/false, an integer or a string.
#include <limits>

#include "sim/scenario_limits.h"
#include "sim/scenario_sections.h"

namespace sim {

// Sorts each member by its JSON type into a bool, a 64-bit signed integer or a string, and stores
// it under its name. The names are not compared with a list of known faults, and *out is replaced
// only after the last member has passed.
bool ReadFaultsSection(const Json& object, const std::string& path, ReadProblem& problem,
                       Faults* out) {
  Faults faults;
  for (const auto& [name, value] : object.items()) {
    const std::string memberPath = MemberPath(path, name);
    if (name.empty() || name.size() > kMaxFaultNameBytes) {
      return problem.Fail(memberPath, "a fault name has 1 to " +
                                          std::to_string(kMaxFaultNameBytes) + " bytes");
    }
    if (value.is_boolean()) {
      faults.emplace(name, value.get<bool>());
    } else if (value.is_number_integer() &&
               (!value.is_number_unsigned() ||
                value.get<std::uint64_t>() <=
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
      // The parser holds non-negative integers as unsigned, so the test above keeps
      // 9223372036854775808 from wrapping to a negative number here. That value, like 1.0 or null,
      // ends in the last branch.
      faults.emplace(name, value.get<std::int64_t>());
    } else if (value.is_string()) {
      std::string text;
      if (!ReadString(value, memberPath, kMaxFaultTextBytes, &text, problem)) return false;
      faults.emplace(name, std::move(text));
    } else {
      return problem.Fail(memberPath, "not true/false, a 64-bit integer or a string");
    }
  }
  *out = std::move(faults);
  return true;
}

}  // namespace sim
