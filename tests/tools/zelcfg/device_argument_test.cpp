// A text that is no device address: every command that takes one refuses it with the same line
// and exit code 2, before it asks anything of the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

class DeviceArgumentTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  sim_test::ScratchDir m_dir;
};

TEST_F(DeviceArgumentTest, EveryCommandRefusesItWithOneLineAndExitTwo) {
  const std::string file = m_dir.Write("notes.txt", "hi");
  const std::string folder = m_dir.Path().string();
  constexpr char kAddress[] = "ADDR";  // where the refused text goes; the other arguments are good
  const std::vector<std::vector<std::string>> commands = {
      {"trust", kAddress, "on"},
      {"info", kAddress},
      {"sdp", kAddress},
      {"ls", kAddress},
      {"ls", kAddress, "/Photos"},
      {"mkdir", kAddress, "/New"},
      {"rm", kAddress, "/notes.txt"},
      {"get", kAddress, "/notes.txt", folder},
      {"put", kAddress, file},
      {"settings", "device", kAddress},
      {"watch", kAddress, "--for", "0"},
      {"modem", kAddress},
      {"audio", kAddress},
      {"hid", kAddress, "status"},
      {"vr", kAddress, "on"},
      {"pims", kAddress},
      {"pim-settings", kAddress},
      {"backup", kAddress},
      {"restore", kAddress, file},
      {"sync", kAddress},
  };
  struct Refused {
    std::string text;
    std::string shown;  // as the line quotes it
  };
  const Refused refused[] = {
      {"02:5a", "02:5a"},
      {"phone", "phone"},
      {"", ""},
      {"02-5a-11-c0-10-01", "02-5a-11-c0-10-01"},
      {"025a11c01001", "025a11c01001"},
      {"02:5a:11:c0:10:01:", "02:5a:11:c0:10:01:"},
      {"02:5a:11:c0:10:0g", "02:5a:11:c0:10:0g"},
      {"02:5a:11:c0:10:01\x1b[2J", "02:5a:11:c0:10:01?[2J"},
  };
  for (const std::vector<std::string>& command : commands) {
    for (const Refused& r : refused) {
      std::vector<std::string> args = command;
      for (std::string& arg : args)
        if (arg == kAddress) arg = r.text;
      SCOPED_TRACE(testing::PrintToString(args));
      const Outcome outcome = Run(args);
      EXPECT_EQ(outcome.code, kExitUsage);
      EXPECT_EQ(outcome.err, "zelcfg: '" + r.shown + "' is not a device address (like 00:1a:7d:da:71:13)\n");
      EXPECT_EQ(outcome.out, "");
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);  // notes.txt alone
}

}  // namespace
}  // namespace zelcfg
