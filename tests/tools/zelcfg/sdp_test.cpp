// "zelcfg sdp ADDR [--driver]" in-process: the built-in headset's records as a table (the same
// through the stack driver), a scenario with a readable record and a lying one, and the
// one-line errors.
#include <gtest/gtest.h>

#include "platform/bluetooth/stack_driver_sdp.h"
#include "platform/winsock/winsock_inspection.h"
#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

// Runs "zelcfg sdp" in-process and compares exit code and output text with what is expected, so a
// changed column width or wording fails here too. Runs without --scenario use the built-in world;
// the others write a JSON scenario into the scratch folder and pass its path first. The Winsock
// and stack-driver search state is shared by the process, not owned by the fixture, so it is reset
// on both sides of every test.
class ZelcfgSdpTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    zel::winsock::ResetForTest();
    zel::bluetooth::ResetStackDriverSdp();
  }
  // Runs before the base fixture's members are destroyed, so both resets happen while the test's
  // world and stack server still exist.
  void TearDown() override {
    zel::winsock::ResetForTest();
    zel::bluetooth::ResetStackDriverSdp();
  }

  sim_test::ScratchDir m_dir;
};

TEST_F(ZelcfgSdpTest, PrintsTheBuiltInHeadsetsRecords) {
  const Outcome r = Run({"sdp", "02:5A:11:C0:20:01"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "RECORD  HANDLE      CLASS   PROTOCOL      PROFILE  NAME\n"
            "1       0x00010001  0x1108  RFCOMM 2      -        Headset\n"
            "2       0x00010002  0x111e  RFCOMM 1      -        Handsfree\n"
            "3       0x00010003  0x110b  L2CAP 0x0019  -        Audio Sink\n");
}

// The table is compared with the Winsock run's, not with a literal, so a change of layout has to
// reach both search paths alike.
TEST_F(ZelcfgSdpTest, TheDriverSearchPrintsTheSameTable) {
  const Outcome winsock = Run({"sdp", "02:5A:11:C0:20:01"});
  const Outcome driver = Run({"sdp", "02:5A:11:C0:20:01", "--driver"});
  EXPECT_EQ(driver.code, kExitOk) << driver.err;
  EXPECT_EQ(driver.err, "");
  EXPECT_EQ(driver.out, winsock.out);
}

// The scenario names no device at all, yet the expected line is about the driver: failing to open
// it is reported ahead of any missing device.
TEST_F(ZelcfgSdpTest, WithoutTheDriverTheDriverSearchSaysSo) {
  const std::string path = m_dir.Write("scenario.json", R"({
    "radio": { "address": "02:5a:11:c0:00:01" },
    "drivers": { "stack": { "present": false } }
  })");
  const Outcome r = Run({"--scenario", path, "sdp", "02:5a:11:c0:20:01", "--driver"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: the stack driver cannot be opened (error 2)\n");
}

TEST_F(ZelcfgSdpTest, AReadableScenarioRecordShowsAndALyingOneOnlyUpToItsLie) {
  const std::string path = m_dir.Write("scenario.json", R"({
    "radio": { "address": "02:5a:11:c0:00:01" },
    "devices": [{
      "address": "02:5a:11:c0:50:01",
      "services": [
        { "uuid": "0x110a", "sdp": {
            "0x0001": {"seq": [{"uuid16": "0x110a"}]},
            "0x0004": {"seq": [{"seq": [{"uuid16": "0x0100"}, {"uint16": "0x0019"}]},
                               {"seq": [{"uuid16": "0x0019"}, {"uint16": "0x0103"}]}]},
            "0x0009": {"seq": [{"seq": [{"uuid16": "0x110d"}, {"uint16": "0x0103"}]}]},
            "0x0100": {"text": "Audio Source \u001b[2J"} } },
        { "uuid": "0x1105", "sdp": { "0x0004": "35 03 19 01 00", "0x0100": "25 40 4c 69 65" } }
      ]
    }]
  })");
  const Outcome r = Run({"--scenario", path, "sdp", "02:5a:11:c0:50:01"});
  // One malformed record does not fail the command: the good record is printed and the exit code
  // stays kExitOk.
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "RECORD  HANDLE  CLASS   PROTOCOL      PROFILE     NAME\n"
            "1       -       0x110a  L2CAP 0x0019  0x110d 1.3  Audio Source ?[2J\n"
            // the lying record: what was parsed before its name stays, and has nothing to show
            "2       -       -       -             -           -\n");
}

// The same unanswered address is tried with and without --driver; the two wordings show which
// search ran.
TEST_F(ZelcfgSdpTest, ErrorsAreOneLine) {
  const zelcfg_test::FailureCase cases[] = {
      {{"sdp"}, kExitUsage, "zelcfg: usage: zelcfg sdp ADDR [--driver] (like 02:5a:11:c0:10:01)\n"},
      {{"sdp", "02:5a:11:c0:20:01", "x"}, kExitUsage,
       "zelcfg: usage: zelcfg sdp ADDR [--driver] (like 02:5a:11:c0:10:01)\n"},
      {{"sdp", "02:5a:11:c0:99:99"}, kExitFailure, "zelcfg: no service records from 02:5a:11:c0:99:99\n"},
      {{"sdp", "02:5a:11:c0:99:99", "--driver"}, kExitFailure,
       "zelcfg: service search of 02:5a:11:c0:99:99 through the driver failed (status 0xfff3)\n"},
  };
  ExpectOneLineFailures(cases);
}

}  // namespace
}  // namespace zelcfg
