// The "platform" section: the operating system's version, WOW64 and its Bluetooth library.
#include <charconv>

#include "sim/scenario_limits.h"
#include "sim/scenario_sections.h"

namespace sim {
namespace {
// Reads the platform switches in two steps: ReadPlatformSection first collects the raw members
// through one ObjectReader, then interprets the version text and the two name lists with
// ParseOsVersion and ReadNames. Work goes on in a local PlatformSwitches that replaces *out at the
// end, so a bad version or name changes nothing for the caller.
constexpr size_t kMaxVersionTextBytes = 11;  // "4294967295." would already be too much

// "6.2": two decimal numbers, nothing else.
bool ParseOsVersion(const std::string& text, std::uint32_t* major, std::uint32_t* minor) {
  const char* end = text.data() + text.size();
  auto first = std::from_chars(text.data(), end, *major);
  // The end test comes before the dereference, so "6" fails without reading past the text. For
  // unsigned types from_chars takes no sign or leading space, so "-6.2" and " 6.2" fail too.
  if (first.ec != std::errc() || first.ptr == text.data() || first.ptr == end || *first.ptr != '.') return false;
  auto second = std::from_chars(first.ptr + 1, end, *minor);
  // The second number must use up the rest: "6.2.1" stops at its second dot and fails, and "6."
  // has no digits to convert. *major may already be written by then, so callers must drop both
  // numbers on false.
  return second.ec == std::errc() && second.ptr != first.ptr + 1 && second.ptr == end;
}

// The set merges repeated names and forgets their order, so a duplicate is not an error.
bool ReadNames(const Json& array, const std::string& path, ReadProblem& problem,
               std::set<std::string, std::less<>>* out) {
  std::set<std::string, std::less<>> names;
  for (size_t i = 0; i < array.size(); ++i) {
    std::string name;
    if (!ReadString(array[i], IndexPath(path, i), kMaxPlatformNameBytes, &name, problem)) return false;
    names.insert(std::move(name));
  }
  *out = std::move(names);
  return true;
}
}  // namespace

bool ReadPlatformSection(const Json& value, const std::string& path, ReadProblem& problem,
                         PlatformSwitches* out) {
  ObjectReader r(value, path, problem);
  PlatformSwitches platform;
  std::string version;
  // Kept apart from the text so that an empty version string is refused, while an absent member
  // leaves the default version numbers.
  const bool hasVersion = value.is_object() && value.contains("osVersion");
  r.String("osVersion", Presence::Optional, kMaxVersionTextBytes, &version);
  r.Bool("wow64", &platform.wow64);
  const Json* libraries = r.Array("bluetoothLibraries", kMaxPlatformNames);
  const Json* missing = r.Array("missingBluetoothExports", kMaxPlatformNames);
  if (!r.RejectUnknownMembers()) return false;
  if (hasVersion && !ParseOsVersion(version, &platform.osMajor, &platform.osMinor)) {
    return problem.Fail(MemberPath(path, "osVersion"), "not a version (\"6.2\")");
  }
  // A list that is present decides both switches: ["irprops.cpl"] turns bthprops.cpl off, and an
  // empty list turns both off. Without the member the defaults stay. Names are compared exactly,
  // including case.
  if (libraries) {
    std::set<std::string, std::less<>> names;
    const std::string librariesPath = MemberPath(path, "bluetoothLibraries");
    if (!ReadNames(*libraries, librariesPath, problem, &names)) return false;
    for (const std::string& name : names) {
      if (name != "bthprops.cpl" && name != "irprops.cpl") {
        return problem.Fail(librariesPath, "names \"bthprops.cpl\" and \"irprops.cpl\" only");
      }
    }
    platform.bthpropsLibrary = names.count("bthprops.cpl") > 0;
    platform.irpropsLibrary = names.count("irprops.cpl") > 0;
  }
  // Unlike the library names, these are kept as written, with no check against a known set.
  if (missing && !ReadNames(*missing, MemberPath(path, "missingBluetoothExports"), problem,
                            &platform.missingBluetoothExports)) {
    return false;
  }
  *out = std::move(platform);
  return true;
}

}  // namespace sim
