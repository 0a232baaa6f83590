// A scenario device's display members: read when sound, refused with their path otherwise,
// and the defaults made from the address and the class.
#include "sim/scenario_device_display.h"

#include <gtest/gtest.h>

#include "sim/remote_device.h"
#include "sim/scenario_loader.h"

namespace {

sim::LoadResult Parse(const std::string& device, sim::Scenario* out) {
  return sim::ParseScenario(R"({"devices": [{"address": "02:5a:11:c0:10:01", )" + device + "}]}", out);
}

TEST(ScenarioDeviceDisplay, MembersAreReadOrRefusedWithTheirPath) {
  sim::Scenario scenario;
  ASSERT_TRUE(Parse(R"("containerId": "{11111111-2222-3333-4444-555555555555}", "shellIcon": "C:\\i.dll,-5",
                       "inDevicesFolder": false)",
                    &scenario)
                  .ok);
  const auto& d = scenario.devices[0].display;
  EXPECT_EQ(d.containerId, "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(d.shellIcon, "C:\\i.dll,-5");
  EXPECT_FALSE(d.inDevicesFolder);
  struct Case {
    const char* member;
    const char* error;
  } cases[] = {
      {R"("containerId": "{1111-2222}")", "devices[0].containerId: "},
      {R"("containerId": "{1111111x-2222-3333-4444-555555555555}")", "devices[0].containerId: not a GUID"},
      {R"("shellIcon": "a\tb")", "devices[0].shellIcon: holds a control character"},
      {R"("inDevicesFolder": 1)", "devices[0].inDevicesFolder: not true or false"},
  };
  for (const auto& c : cases) {
    const sim::LoadResult result = Parse(c.member, &scenario);
    EXPECT_FALSE(result.ok) << c.member;
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
  }
}

TEST(ScenarioDeviceDisplay, DefaultsComeFromTheAddressAndTheClass) {
  sim::RemoteDevice d;
  d.address = 0x025A11C01001;
  d.classOfDevice = 0x5A020C;
  EXPECT_EQ(sim::ContainerIdOf(d), "{6c0bd0e0-025a-4b1c-a5e1-025a11c01001}");
  EXPECT_EQ(sim::ShellIconOf(d), "C:\\Windows\\System32\\DDORes.dll,-2002");
  d.classOfDevice = 0x001F00;  // uncategorised
  EXPECT_EQ(sim::DefaultShellIconId(d.classOfDevice), 2000);
  d.display.shellIcon = "own";
  EXPECT_EQ(sim::ShellIconOf(d), "own");
}

}  // namespace
