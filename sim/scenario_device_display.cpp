// Reading a scenario device's display members.
#include "sim/scenario_device_display.h"

#include <cctype>

namespace sim {
namespace {

// Takes the display members from a reader the caller owns, then checks their texts and fills *out
// only when both pass. Unknown members are left for the caller to reject, since it reads other
// members from the same reader.
constexpr size_t kGuidTextBytes = 38;

bool IsGuidText(const std::string& text) {
  // The size test comes first, so front() and back() are not reached with an empty text.
  if (text.size() != kGuidTextBytes || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    // With the brace at index 0, digit groups of 8, 4, 4, 4 and 12 put the dashes here.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

bool ReadDeviceDisplay(ObjectReader& reader, ReadProblem& problem, DeviceDisplay* out) {
  DeviceDisplay display;
  if (!reader.String("containerId", Presence::Optional, kGuidTextBytes, &display.containerId) ||
      !reader.String("shellIcon", Presence::Optional, kMaxShellIconBytes, &display.shellIcon) ||
      !reader.Bool("inDevicesFolder", &display.inDevicesFolder))
    return false;
  // An empty id skips the check: a device may have none.
  if (!display.containerId.empty() && !IsGuidText(display.containerId))
    return problem.Fail(MemberPath(reader.Path(), "containerId"), "not a GUID like {6c0bd0e0-0000-4b1c-a5e1-025a11c01001}");
  for (char c : display.shellIcon) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return problem.Fail(MemberPath(reader.Path(), "shellIcon"), "holds a control character");
  }
  *out = std::move(display);
  return true;
}

}  // namespace sim
