// zelcfg run in-process: the built-in world's tables, help from the command table, and the
// one-line errors with their exit codes.
#include "tools/zelcfg/zelcfg_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {
using ::testing::HasSubstr;
using zelcfg_test::Outcome;

// Exercises the command line as a whole: choosing a command, reading the global options, loading a
// world and printing the result. Each Run call builds the world it needs, either the built-in one
// or that of the scenario file, so calls within one test do not affect each other. Scenario files
// are written to the scratch folder first, and their paths then appear in the expected error
// lines.
class ZelcfgRunTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  sim_test::ScratchDir m_dir;
};

TEST_F(ZelcfgRunTest, DevicesListsThePairedDevicesOfTheBuiltInWorld) {
  const Outcome r = Run({"devices"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "");
  // The word after the class number comes from its major class, bits 8 to 12: 0x5a020c gives 2,
  // phone, and 0x240404 gives 4, audio/video.
  EXPECT_EQ(r.out,
            "ADDRESS            NAME            CLASS                 TYPE     CONNECTED\n"
            "02:5a:11:c0:10:01  Mira's phone    0x5a020c phone        classic  yes\n"
            "02:5a:11:c0:20:01  Studio Headset  0x240404 audio/video  classic  no\n");
}

TEST_F(ZelcfgRunTest, RadioShowsTheBuiltInRadio) {
  const Outcome r = Run({"radio"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out,
            "ADDRESS       02:5a:11:c0:00:01\n"
            "NAME          WORKSTATION\n"
            "CLASS         0x120104 computer\n"
            "MANUFACTURER  0x0123\n"
            "HCI VERSION   8 (core 4.2), revision 0x0100\n"
            "LMP VERSION   8 (core 4.2), subversion 0x0220\n"
            "POWER         on\n"
            "DISCOVERABLE  no\n"
            "CONNECTABLE   yes\n");
}

TEST_F(ZelcfgRunTest, HelpListsEveryCommandOfTheTableOnItsOwnLine) {
  const Outcome r = Run({"help"});
  EXPECT_EQ(r.code, kExitOk);
  // With an empty table the loop below would pass without checking a thing.
  ASSERT_FALSE(Commands().empty());
  for (const Command& c : Commands()) {
    // The blanks on both sides keep a name from matching inside a longer word, and require at
    // least two blanks before the summary even for the longest name.
    EXPECT_THAT(r.out, HasSubstr("  " + std::string(c.name) + "  ")) << c.name;
    EXPECT_THAT(r.out, HasSubstr(std::string(c.summary) + "\n")) << c.name;
  }
  for (const char* name : {"devices", "radio", "help"}) {
    EXPECT_NE(FindCommand(name), nullptr) << name;
  }
  // Both option spellings and an empty command line must give the same text as the help command.
  EXPECT_EQ(Run({"--help"}).out, r.out);
  EXPECT_EQ(Run({"-h"}).out, r.out);
  EXPECT_EQ(Run({}).out, r.out);
  EXPECT_EQ(Run({}).code, kExitOk);
}

TEST_F(ZelcfgRunTest, HelpNeedsNoWorld) {
  // The named file does not exist, yet help succeeds, so the scenario must not be loaded before
  // the command is known to need it.
  const Outcome r = Run({"--scenario", (m_dir.Path() / "absent.json").string(), "help"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "");
}

TEST_F(ZelcfgRunTest, UsageErrorsAreOneLineAndExitTwo) {
  // The last row puts an escape character into the command name; the message must show it as "?"
  // so that it cannot act on the terminal.
  const zelcfg_test::FailureCase cases[] = {
      {{"x"}, kExitUsage, "zelcfg: unknown command 'x' (try 'zelcfg help')\n"},
      {{"--bogus", "devices"}, kExitUsage, "zelcfg: unknown option '--bogus' (try 'zelcfg help')\n"},
      {{"--scenario"}, kExitUsage, "zelcfg: --scenario needs a file name\n"},
      {{"devices", "extra"}, kExitUsage, "zelcfg: 'devices' takes no arguments (try 'zelcfg help')\n"},
      {{"radio", "-v"}, kExitUsage, "zelcfg: 'radio' takes nothing, 'on' or 'off' (try 'zelcfg help')\n"},
      {{"help", "devices"}, kExitUsage, "zelcfg: 'help' takes no arguments (try 'zelcfg help')\n"},
      {{"\x1b[31mred"}, kExitUsage, "zelcfg: unknown command '?[31mred' (try 'zelcfg help')\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(ZelcfgRunTest, ABadScenarioFailsWithItsPathAndExitsOne) {
  // The second address has five groups instead of six. The message names it as devices[1] because
  // the index counts from zero.
  const std::string path = m_dir.Write(
      "scenario.json",
      R"({"devices": [{"address": "00:11:22:33:44:55"}, {"address": "00:11:22:33:44"}]})");
  const Outcome r = Run({"--scenario", path, "devices"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: " + path + ": devices[1].address: not a Bluetooth address\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(ZelcfgRunTest, AMissingScenarioFailsAndExitsOne) {
  const std::string path = (m_dir.Path() / "absent.json").string();
  // The joined form with "=" must work like the two separate arguments used elsewhere.
  const Outcome r = Run({"--scenario=" + path, "radio"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: " + path + ": cannot open: No such file or directory\n");
}

TEST_F(ZelcfgRunTest, AScenarioFileReplacesTheBuiltInWorld) {
  // The unpaired device is left out although it is connected, and the low energy one comes first
  // although it is third in the file. A class of 0 prints as 0x000000 misc, whereas the low energy
  // device, given no class, shows "-". "Café speaker" is 12 characters in 13 bytes, and the column
  // is 12 wide.
  const std::string path = m_dir.Write("three.json", R"({"radio": {"address": "00:00:00:00:00:01"}, "devices": [
    {"address": "00:00:00:00:00:0A", "name": "Caf\u00e9 speaker", "class": "0x240414",
     "connected": true, "paired": true},
    {"address": "00:00:00:00:00:0B", "name": "bad\nname\u001b[2J", "class": 0, "paired": true},
    {"address": "00:00:00:00:00:0C", "name": "Caf\u00e9 tag", "lowEnergy": true, "paired": true},
    {"address": "00:00:00:00:00:0D", "name": "not paired", "connected": true}
  ]})");
  const Outcome r = Run({"--scenario", path, "devices"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "ADDRESS            NAME          CLASS                 TYPE        CONNECTED\n"
            "00:00:00:00:00:0c  Caf\xC3\xA9 tag      -                     low energy  no\n"
            "00:00:00:00:00:0a  Caf\xC3\xA9 speaker  0x240414 audio/video  classic     yes\n"
            "00:00:00:00:00:0b  bad?name?[2J  0x000000 misc         classic     no\n");
}

TEST_F(ZelcfgRunTest, AMachineWithoutTheBluetoothLibraryListsNoDevices) {
  // An empty list takes the Bluetooth library away from the simulated machine. The listing then
  // succeeds with the header alone, each column as narrow as its title.
  const std::string path = m_dir.Write("nolib.json", R"({"platform": {"bluetoothLibraries": []}})");
  const Outcome r = Run({"--scenario", path, "devices"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "ADDRESS  NAME  CLASS  TYPE  CONNECTED\n");
  EXPECT_THAT(Run({"devices"}).out, HasSubstr("Mira's phone")) << "the next run is a new machine again";
}

TEST_F(ZelcfgRunTest, AWorldWithoutRadioSaysSo) {
  // An empty object is a valid scenario with neither radio nor devices: the radio command fails on
  // it, while the device list is merely empty.
  const std::string path = m_dir.Write("none.json", "{}");
  const Outcome r = Run({"--scenario", path, "radio"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: no local radio\n");
  const Outcome devices = Run({"--scenario", path, "devices"});
  EXPECT_EQ(devices.code, kExitOk);
  EXPECT_EQ(devices.out, "ADDRESS  NAME  CLASS  TYPE  CONNECTED\n");
}

TEST_F(ZelcfgRunTest, EachRunStartsFromAFreshWorld) {
  sim::RemoteDevice stray;
  stray.address = 0x0000000000FF;
  stray.name = "stray";
  stray.paired = true;  // so that the listing would show it
  // Goes into the world held by the fixture, outside any Run. The listing must not show it,
  // because Run sets up its own world instead of adding to the current one.
  sim::TheWorld().AddDevice(stray);
  EXPECT_THAT(Run({"devices"}).out, ::testing::Not(HasSubstr("stray")));
}

}  // namespace
}  // namespace zelcfg
