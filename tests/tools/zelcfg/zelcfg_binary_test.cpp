// The built zelcfg program end to end: its output streams and exit codes as a shell sees them.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/sim/scratch_dir.h"

namespace {
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Starts the built program through the shell and checks what reaches the caller: exit code,
// standard output and standard error. Run redirects both streams to files in the test's scratch
// folder, waits for the program, and reads the files back into an Outcome. The files are reused,
// so a second Run in one test overwrites the first one's text, but not its Outcome.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class ZelcfgBinaryTest : public ::testing::Test {
 protected:
  std::string Slurp(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // args are pasted into a shell command: the tests pass only plain words and scratch paths.
  Outcome Run(const std::string& args) {
    const std::string out = (m_dir.Path() / "out").string();
    const std::string err = (m_dir.Path() / "err").string();
    // The single quotes keep paths with blanks in one piece; a path containing a single quote
    // would end them early.
    const std::string command =
        std::string("'") + ZELCFG_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, and WEXITSTATUS has a meaning only after a normal exit. EXPECT
    // is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return {WEXITSTATUS(status), Slurp(out), Slurp(err)};
  }

  sim_test::ScratchDir m_dir;
};

TEST_F(ZelcfgBinaryTest, DevicesPrintsTheBuiltInTable) {
  const Outcome r = Run("devices");
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.out, StartsWith("ADDRESS            NAME"));
  EXPECT_THAT(r.out, HasSubstr("0x5a020c phone"));
  EXPECT_THAT(r.out, HasSubstr("0x240404 audio/video"));
  EXPECT_EQ(r.err, "");
}

TEST_F(ZelcfgBinaryTest, UnknownCommandExitsTwoWithOneLine) {
  const Outcome r = Run("frobnicate");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "zelcfg: unknown command 'frobnicate' (try 'zelcfg help')\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(ZelcfgBinaryTest, BadScenarioExitsOneWithItsMessage) {
  const std::string path = m_dir.Write("scenario.json", R"({"radio": {"address": "nowhere"}})");
  const Outcome r = Run("--scenario '" + path + "' radio");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "zelcfg: " + path + ": radio.address: not a Bluetooth address\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(ZelcfgBinaryTest, LsOfADeviceWithoutFolderTreeTellsTheReason) {
  const std::string path = m_dir.Write("scenario.json", R"({
      "radio": { "address": "02:5a:11:c0:00:01" },
      "devices": [ { "address": "02:5a:11:c0:20:01", "name": "Bare", "paired": true,
        "services": [ { "uuid": "0x1106", "name": "OBEX File Transfer", "rfcommChannel": 10 } ] } ] })");
  ASSERT_EQ(setenv("VELTRIX_REGISTRY", (m_dir.Path() / "registry.db").c_str(), 1), 0);
  const Outcome r = Run("--scenario '" + path + "' ls 02:5a:11:c0:20:01");
  unsetenv("VELTRIX_REGISTRY");
  constexpr char kReason[] = "The remote device does not offer a file transfer service.";
  EXPECT_EQ(r.code, 1);
  // The job's box says it (the console draws boxes on the error stream), and so does the line
  // that ends the command, though the job's result is only the general failure.
  EXPECT_THAT(r.err, HasSubstr(std::string("| ") + kReason + " "));
  EXPECT_THAT(r.err, EndsWith(std::string("\nzelcfg: ls /: the folder cannot be listed: FOLDER_ENUM_FAILED (25), ") +
                              kReason + " (0x81000001)\n"));
  EXPECT_EQ(r.out, "");
}

}  // namespace
