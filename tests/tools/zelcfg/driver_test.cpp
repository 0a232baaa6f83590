// "zelcfg driver" and "zelcfg inquiry" in-process, over the built-in world's drivers.
#include <gtest/gtest.h>

#include "tests/config/config_test_support.h"
#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

class ZelcfgDriverTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  sim_test::ScratchDir m_dir;
};

TEST_F(ZelcfgDriverTest, DriverShowsTheLocalDeviceAsTheDriverReportsIt) {
  const Outcome r = Run({"driver"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "stack         driver\n"
            "version       0x00010400\n"
            "state         up\n"
            "address       02:5a:11:c0:00:01\n"
            "name          WORKSTATION\n"
            "class         0x120104\n"
            "features      bf fe 8f fe db ff 7b 87\n"
            "SCO mask      0x3f\n"
            "air coding    CVSD, A-law, u-law\n"
            "HCI version   8 (revision 0x0100)\n"
            "LMP version   8 (subversion 0x0220)\n"
            "manufacturer  0x0123\n");
}

TEST_F(ZelcfgDriverTest, OnTheWindowsStackDriverSaysSo) {
  config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"ProfilePack", 1);
  const Outcome r = Run({"driver"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "stack       Windows (ProfilePack 1)");
  EXPECT_NE(r.out.find("SCO mask    0x3f"), std::string::npos);
}

TEST_F(ZelcfgDriverTest, InquiryListsTheDevicesInRange) {
  const Outcome r = Run({"inquiry", "2"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.err, "inquiring for 2 s...\n");
  EXPECT_EQ(r.out,
            "ADDRESS            CLASS     NAME\n"
            "02:5a:11:c0:10:01  0x5a020c  Mira's phone\n"
            "02:5a:11:c0:20:01  0x240404  Studio Headset\n"
            "02:5a:11:c0:30:01  0x12010c  Meeting room PC\n"
            "inquiry complete: 3 devices, 0 without names\n");
}

TEST_F(ZelcfgDriverTest, FailuresAreOneLine) {
  const std::string path = m_dir.Write("scenario.json", R"({
    "radio": { "address": "02:5a:11:c0:00:01" },
    "drivers": { "stack": { "present": false } }
  })");
  const zelcfg_test::FailureCase cases[] = {
      {{"--scenario", path, "driver"}, kExitFailure, "zelcfg: the stack driver cannot be opened (error 2)\n"},
      {{"--scenario", path, "inquiry"}, kExitFailure, "zelcfg: the stack driver cannot be opened (error 2)\n"},
      {{"inquiry", "0"}, kExitUsage, "zelcfg: usage: zelcfg inquiry [SECONDS] (1 to 61)\n"},
      {{"inquiry", "62"}, kExitUsage, "zelcfg: usage: zelcfg inquiry [SECONDS] (1 to 61)\n"},
      {{"driver", "x"}, kExitUsage, "zelcfg: 'driver' takes no arguments (try 'zelcfg help')\n"},
  };
  ExpectOneLineFailures(cases);
}

}  // namespace
}  // namespace zelcfg
