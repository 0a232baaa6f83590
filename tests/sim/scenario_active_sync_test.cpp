// The scenario's "activeSync" section: its values, the defaults, and what it refuses.
#include <gtest/gtest.h>

#include "sim/scenario_loader.h"

namespace {

TEST(ScenarioActiveSync, ReadsTheMachinesDeviceCenter) {
  sim::Scenario scenario;
  sim::LoadResult r = sim::ParseScenario(
      R"({"activeSync": {"connectTypesAllowed": 2, "serialPort": "Bluetooth", "installedDir": "C:\\WMDC"}})", &scenario);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(scenario.activeSync, (sim::ActiveSyncMachine{true, 2, "Bluetooth", "C:\\WMDC"}));
  r = sim::ParseScenario("{}", &scenario);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(scenario.activeSync.installed);
  for (const auto& [section, error] : std::initializer_list<std::pair<const char*, const char*>>{
           {R"({"port": 1})", "activeSync.port: unknown field"},
           {R"({"serialPort": "12345678901234567"})", "activeSync.serialPort"},
           {R"({"serialPort": "COM\n1"})", "activeSync: a control character in a text"},
           {R"([])", "activeSync: not an object"}}) {
    r = sim::ParseScenario(std::string(R"({"activeSync": )") + section + "}", &scenario);
    EXPECT_FALSE(r.ok) << section;
    EXPECT_TRUE(r.error.starts_with(error)) << r.error;
  }
}

}  // namespace
