// The scenario's "platform" section: the operating system's switches, and the messages for
// values that are not what the section allows.
#include <gtest/gtest.h>

#include "sim/scenario_loader.h"

namespace sim {
namespace {

// Parses documents that hold only a "platform" section and checks the switches that result, the
// defaults of an empty section and the message for each refused value. The version text is split
// at its dot into two numbers. A list of libraries names the ones that are present and replaces
// the default of both, so naming irprops.cpl alone switches bthprops.cpl off.
TEST(ScenarioPlatformTest, ReadsEverySwitch) {
  Scenario s;
  const auto r = ParseScenario(R"({"platform": {"osVersion": "6.1", "wow64": true,
      "bluetoothLibraries": ["irprops.cpl"], "missingBluetoothExports": ["BluetoothGetRadioInfo"]}})",
                               &s);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s.platform.osMajor, 6u);
  EXPECT_EQ(s.platform.osMinor, 1u);
  EXPECT_TRUE(s.platform.wow64);
  EXPECT_FALSE(s.platform.bthpropsLibrary);
  EXPECT_TRUE(s.platform.irpropsLibrary);
  EXPECT_EQ(s.platform.missingBluetoothExports, (std::set<std::string, std::less<>>{"BluetoothGetRadioInfo"}));
}

TEST(ScenarioPlatformTest, WithoutTheSectionTheMachineIsCurrentAndComplete) {
  Scenario s;
  ASSERT_TRUE(ParseScenario(R"({"platform": {}})", &s).ok);
  // Comparing with a default-built value ties the loader to the structure's own defaults; the next
  // check then pins the two libraries as present.
  EXPECT_EQ(s.platform, PlatformSwitches{});
  EXPECT_TRUE(s.platform.bthpropsLibrary && s.platform.irpropsLibrary);
}

// A version needs exactly two numeric parts, so both "6" and "6.2.1" fail. The text with eleven
// nines is 13 bytes long and is refused for its length, not for its value.
TEST(ScenarioPlatformTest, RefusesWhatTheSectionDoesNotAllow) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"platform": {"osVersion": "6"}})", "platform.osVersion: not a version (\"6.2\")"},
      {R"({"platform": {"osVersion": "6.2.1"}})", "platform.osVersion: not a version (\"6.2\")"},
      {R"({"platform": {"osVersion": "x.2"}})", "platform.osVersion: not a version (\"6.2\")"},
      {R"({"platform": {"osVersion": "99999999999.0"}})", "platform.osVersion: longer than 11 bytes"},
      {R"({"platform": {"bluetoothLibraries": ["bluetooth.dll"]}})",
       "platform.bluetoothLibraries: names \"bthprops.cpl\" and \"irprops.cpl\" only"},
      {R"({"platform": {"missingBluetoothExports": [7]}})", "platform.missingBluetoothExports[0]: not a string"},
      {R"({"platform": {"colour": 1}})", "platform.colour: unknown field"},
      {R"({"platform": []})", "platform: not an object"},
  };
  for (const auto& c : cases) {
    Scenario s;
    const auto r = ParseScenario(c.text, &s);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace sim
