// "zelcfg dialup", "hangup", "call" and "lap" over a scenario phone with a modem: the status
// callbacks, the result with its RAS error, the access point, the hang-up, and the one-line
// failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialup/provider_cipher.h"
#include "platform/comm/serial_ports.h"
#include "platform/file/folder_layout.h"
#include "platform/kernel/clock.h"
#include "platform/ras/ras_dial.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::FailureCase;
using zelcfg_test::Outcome;

constexpr char kScenario[] = R"json({"radio": {"address": "02:5a:11:c0:00:01", "name": "WORKSTATION"}, "devices": [
  {"address": "02:5a:11:c0:10:01", "name": "Phone", "class": "0x5a020c", "paired": true,
   "services": [{"uuid": "0x1103", "name": "Dial-up Networking", "rfcommChannel": 1}],
   "modem": {"port": 5, "operator": "20416", "cgdcontRange": "(1-1)", "delayMs": 20,
             "accounts": ["second.example"], "logins": [{"apn": "second.example", "login": "", "password": ""}]}}]})json";

constexpr char kProviders[] =
    "<providers><provider ID=\"20416\" APN=\"internet.example\" Login=\"web\" Password=\"s3cret\"/>"
    "<provider ID=\"20416\" APN=\"second.example\"/></providers>";

class InternetCommands : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelcfg-internet-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    zel::file::UseSandbox(m_dir + "/root");
    std::filesystem::create_directories(m_dir + "/root/Program Files/Veltrix");
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install]\n"
                                "\"INSTALLDIR\"=\"C:\\\\Program Files\\\\Veltrix\\\\\"\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\BTConfig\\Devices\\02:5a:11:c0:10:01]\n"
                                "\"Name\"=hex:50,68,6f,6e,65,00\n"),
              ERROR_SUCCESS);
    std::ofstream(m_dir + "/scenario.json") << kScenario;
    std::ofstream(m_dir + "/root/Program Files/Veltrix/providers.xml") << kProviders;
    ASSERT_EQ(EncryptFileW(u"C:\\Program Files\\Veltrix\\providers.xml", u"C:\\Program Files\\Veltrix\\providers.bin",
                           nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    zel::ras::ResetDialling();
    zel::comm::RemoveSerialPorts();
    zel::file::UseDefaultLayout();
    std::filesystem::remove_all(m_dir);
  }
  Outcome Run(std::vector<std::string> args) const override {
    args.insert(args.begin(), {"--scenario", m_dir + "/scenario.json"});
    return ZelcfgWorldTest::Run(std::move(args));
  }

  std::string m_dir;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(InternetCommands, DialupConnectsWithTheAccessPointThePhoneTakesAndHangsUp) {
  const Outcome o = Run({"dialup", zelcfg_test::kPhone, "--hangup"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, o.out.find("hang-up")),
            "modem: Standard Modem over Bluetooth link on COM5\n"
            "callback: status 0, dial-up connecting\n"
            "callback: status 0, dial-up connected\n"
            "result        CONFIG_SUCCESS (0)\n"
            "dial-up       connected\n"
            "entry         Phone\n"
            "through       Standard Modem over Bluetooth link\n"
            "access point  second.example\n");
  EXPECT_NE(o.out.find("hang-up: dial-up was connected\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("hang-up: dial-up is disconnected\n"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("s3cret"), std::string::npos);
}

TEST_F(InternetCommands, ADialThatFailsShowsTheRasErrorAndTheQuestionsAnswer) {
  std::ofstream(m_dir + "/scenario.json") << R"json({"radio": {"address": "02:5a:11:c0:00:01", "name": "WORKSTATION"}, "devices": [
    {"address": "02:5a:11:c0:10:01", "name": "Phone", "class": "0x5a020c", "paired": true,
     "services": [{"uuid": "0x1103", "name": "Dial-up Networking", "rfcommChannel": 1}],
     "modem": {"port": 5, "operator": "20416", "cgdcontRange": "(1-1)", "accounts": ["other.example"]}}]})json";
  const Outcome o = Run({"dialup", zelcfg_test::kPhone});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("manual configuration? no (--manual)\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("result     DIALUP_ERROR_DIALING (14)\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("RAS error  679 No carrier was detected.\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("dial-up    disconnected\n"), std::string::npos) << o.out;
}

TEST_F(InternetCommands, CallVoiceDialsAndHangsUp) {
  Outcome o = Run({"call", zelcfg_test::kPhone, "5551234"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "call 5551234: CONFIG_SUCCESS (0)\n");
  o = Run({"call", zelcfg_test::kPhone, "--hangup"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "hang-up: CONFIG_SUCCESS (0)\n");
  o = Run({"hangup", zelcfg_test::kPhone});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "hang-up: dial-up was disconnected\nhang-up: dial-up is disconnected\n");
}

TEST_F(InternetCommands, FailuresAreOneLine) {
  const FailureCase cases[] = {
      {{"dialup"}, 2, "zelcfg: usage: zelcfg dialup ADDR [--manual yes|no] [--hangup]\n"},
      {{"dialup", zelcfg_test::kPhone, "--manual", "maybe"}, 2,
       "zelcfg: usage: zelcfg dialup ADDR [--manual yes|no] [--hangup]\n"},
      {{"dialup", "phone"}, 2, "zelcfg: 'phone' is not a device address (like 00:1a:7d:da:71:13)\n"},
      {{"call", zelcfg_test::kPhone, "555\r\nATZ"}, 2, "zelcfg: '555??ATZ' is not a phone number\n"},
      {{"call", zelcfg_test::kPhone}, 2, "zelcfg: usage: zelcfg call ADDR NUMBER|--hangup\n"},
      {{"lap", zelcfg_test::kPhone, "up"}, 2, "zelcfg: usage: zelcfg lap ADDR connect|disconnect\n"},
      {{"hangup"}, 2, "zelcfg: usage: zelcfg hangup ADDR\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(InternetCommands, LapWithoutLanAccessIsAConnectError) {
  const Outcome o = Run({"lap", zelcfg_test::kPhone, "connect"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "lap connect: LAP_ERROR_CONNECT (37), LAN access disconnected\n");
}

}  // namespace
}  // namespace zelcfg
