// The scenario members of tags, message stores and printers: what they give, and the clear
// error a bad one gets.
#include <gtest/gtest.h>

#include <string>

#include "sim/gatt_server.h"
#include "sim/scenario_loader.h"

namespace {

sim::Scenario Parse(const std::string& text) {
  sim::Scenario scenario;
  const sim::LoadResult result = sim::ParseScenario(text, &scenario);
  EXPECT_TRUE(result.ok) << result.error;
  return scenario;
}

std::string Error(const std::string& text) {
  sim::Scenario scenario;
  const sim::LoadResult result = sim::ParseScenario(text, &scenario);
  EXPECT_FALSE(result.ok) << text;
  return result.error;
}

TEST(ScenarioGattMapPrinterTest, TagWithBatteryAndExtraCharacteristic) {
  const sim::Scenario s = Parse(R"({"devices": [{"address": "00:a0:c6:11:22:33", "lowEnergy": true,
      "gatt": {"reachable": false, "battery": 87,
               "characteristics": [{"service": "0x180a", "uuid": "0x2a29", "value": "41 63"}]}}]})");
  ASSERT_TRUE(s.devices[0].gatt);
  const sim::GattDescription& g = *s.devices[0].gatt;
  EXPECT_FALSE(g.reachable);
  ASSERT_EQ(g.characteristics.size(), 4u);
  EXPECT_EQ(g.characteristics[2].service, sim::kGattBatteryService);
  EXPECT_EQ(g.characteristics[2].value, (std::vector<std::uint8_t>{87}));
  EXPECT_EQ(g.characteristics[3].value, (std::vector<std::uint8_t>{0x41, 0x63}));
  EXPECT_FALSE(g.characteristics[3].writable);
}

TEST(ScenarioGattMapPrinterTest, MessageStoreAndPrinters) {
  const sim::Scenario s = Parse(R"({"devices": [{"address": "02:5a:11:c0:10:01",
      "messageStore": {"smsSupported": 2, "messages": [{"handle": 7, "sender": "+49", "text": "Hi"}]}}],
    "printers": {"default": "Office", "printers": [{"name": "Office", "port": "USB001", "jobs": ["0x10"]}],
      "devices": [{"instanceId": "USB\\VID_1\\A", "portNumber": 1, "deviceId": "MFG:A;"},
                  {"parallel": true, "instanceId": "LPTENUM\\X\\1", "noBaseName": true, "parallelNumber": 2}],
      "drivers": [{"description": "Laser", "hardwareIds": ["USBPRINT\\A_1"]}],
      "spooler": {"running": false, "holdsPorts": true}}})");
  ASSERT_TRUE(s.devices[0].messageStore);
  EXPECT_EQ(s.devices[0].messageStore->smsSupported, 2u);
  EXPECT_EQ(s.devices[0].messageStore->messages[0].folder, "inbox");
  EXPECT_EQ(s.printers.defaultPrinter, "Office");
  EXPECT_EQ(s.printers.printers[0].jobs, (std::vector<std::uint32_t>{0x10}));
  EXPECT_EQ(s.printers.devices[0].portNumber, std::optional<std::uint32_t>(1));
  EXPECT_EQ(s.printers.devices[0].baseName, std::optional<std::string>("USB"));
  EXPECT_FALSE(s.printers.devices[1].baseName);
  EXPECT_FALSE(s.printers.devices[1].portNumber);
  EXPECT_EQ(s.printers.devices[1].parallelNumber, 2u);
  EXPECT_FALSE(s.printers.spooler.running);
  EXPECT_TRUE(s.printers.spooler.holdsPorts);
}

TEST(ScenarioGattMapPrinterTest, BadMembersAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"devices": [{"address": "00:00:00:00:00:01", "gatt": {"battery": 101}}]})", "devices[0].gatt.battery"},
      {R"({"devices": [{"address": "00:00:00:00:00:01", "gatt": {"colour": 1}}]})", "colour"},
      {R"({"devices": [{"address": "00:00:00:00:00:01", "messageStore": {"messages": [{"handle": 1}, {"handle": 1}]}}]})",
       "is used twice"},
      {R"({"devices": [{"address": "00:00:00:00:00:01", "messageStore": {"smsSupported": 3}}]})", "smsSupported"},
      {R"({"printers": {"devices": [{"instanceId": "NOSLASH"}]}})", "printers.devices[0].instanceId"},
      {R"({"printers": {"printers": [{"port": "USB001"}]}})", "printers.printers[0].name"},
      {R"({"printers": {"spooler": {"fast": true}}})", "fast"},
  };
  for (const auto& [text, expected] : cases) EXPECT_NE(Error(text).find(expected), std::string::npos) << text;
}

}  // namespace
