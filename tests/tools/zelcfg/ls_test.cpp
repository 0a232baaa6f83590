// "zelcfg ls ADDR [PATH]" in-process over a scenario whose phone serves a scratch folder tree:
// the tables of the root and of a deeper folder, and the one-line errors.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/kernel/clock.h"
#include "platform/text/utf.h"
#include "tests/tools/zelcfg/remote_folder_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// Runs the listing command against a phone whose files are real ones in a scratch folder, and
// compares exit code, table and error text. SetUp builds the tree and pins the time zone and the
// modification times, so whole tables can be compared as literal text. The tests call Run with
// just the arguments after the command name, then look at the presenter for message boxes and at
// the file server for connections left open.
class ZelcfgLsTest : public zelcfg_test::RemoteFolderTest {
 protected:
  // This device has a file transfer service but no remoteFolder, which is what makes its listing
  // fail.
  ZelcfgLsTest()
      : RemoteFolderTest("ls", R"({ "address": "02:5a:11:c0:20:01", "name": "Bare", "paired": true,
          "services": [ { "uuid": "0x1106", "name": "OBEX File Transfer", "rfcommChannel": 10 } ] })") {}
  void SetUp() override {
    // A fatal assertion leaves just the function it is in, so without this wrapper SetUp would go
    // on to use Phone() and m_dir after a failed base setup.
    ASSERT_NO_FATAL_FAILURE(RemoteFolderTest::SetUp());
    // The bias is what is added to local time to get UTC, hence the minus sign: 09:05 UTC is shown
    // as 10:05 AM.
    zel::clock::SetTimeZoneBias(-60);  // UTC+1: the listing's UTC times are shown an hour later

    const std::filesystem::path tree = Phone();
    std::filesystem::create_directories(tree / "Photos" / "2024");
    // The length of the text is the SIZE the table must show, here 7.
    m_dir.Write("phone/Photos/2024/harbour.jpg", "1234567");
    m_dir.Write("phone/Photos/Tom & Jerry.png", "12345");
    m_dir.Write("phone/notes.txt", "hi");
    // 2024-03-07 09:05:03 UTC on everything, so that the listing's times are known.
    const auto when =
        std::chrono::file_clock::from_sys(std::chrono::sys_days{std::chrono::year{2024} / 3 / 7} +
                                          std::chrono::hours{9} + std::chrono::minutes{5} + std::chrono::seconds{3});
    // Stamping comes after the last write, because creating an entry changes the modification time
    // of the folder that holds it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
      std::filesystem::last_write_time(entry.path(), when);
  }
  void TearDown() override {
    RemoteFolderTest::TearDown();
    // The zone is set through a free function and outlives the fixture, so it is put back for
    // later tests.
    zel::clock::UseHostTimeZone();
  }
};

TEST_F(ZelcfgLsTest, ListsTheRootAndADeeperFolder) {
  struct Listing {
    std::vector<std::string> args;
    std::string table;
  };
  // Columns are as wide as their longest cell plus two spaces: notes.txt has 9 characters, so SIZE
  // starts after 11. Folders have an empty size, and backslashes with a trailing one are accepted
  // as a path.
  const Listing listings[] = {
      {{kPhone},
       "NAME       SIZE  MODIFIED           TYPE\n"
       "Photos           03/07/24 10:05 AM  folder\n"
       "notes.txt  2     03/07/24 10:05 AM  file\n"},
      {{kPhone, "/Photos"},
       "NAME             SIZE  MODIFIED           TYPE\n"
       "2024                   03/07/24 10:05 AM  folder\n"
       "Tom & Jerry.png  5     03/07/24 10:05 AM  file\n"},
      {{kPhone, "\\Photos\\2024\\"},
       "NAME         SIZE  MODIFIED           TYPE\n"
       "harbour.jpg  7     03/07/24 10:05 AM  file\n"},
  };
  for (const Listing& listing : listings) {
    SCOPED_TRACE(testing::PrintToString(listing.args));
    const Outcome r = Run(listing.args);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, listing.table);
  }
  EXPECT_TRUE(m_presenter->Shown().empty());
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgLsTest, FailuresAreOneLineWithTheirExitCode) {
  // For /notes.txt/x the message names /notes.txt, the part of the path that stopped the walk, and
  // not the whole path.
  const zelcfg_test::FailureCase cases[] = {
      {{}, kExitUsage, "zelcfg: usage: zelcfg ls ADDR [PATH]\n"},
      {{kPhone, "/", "extra"}, kExitUsage, "zelcfg: usage: zelcfg ls ADDR [PATH]\n"},
      {{"02:5a:11:c0:99:99"}, kExitFailure, "zelcfg: no device 02:5a:11:c0:99:99 in this world\n"},
      {{kPhone, "/Nope"}, kExitFailure, "zelcfg: ls /Nope: no '/Nope' on the device\n"},
      {{kPhone, "/notes.txt"}, kExitFailure, "zelcfg: ls /notes.txt: '/notes.txt' is a file, not a folder\n"},
      {{kPhone, "/notes.txt/x"}, kExitFailure, "zelcfg: ls /notes.txt/x: '/notes.txt' is a file, not a folder\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(ZelcfgLsTest, ADeviceWithoutFolderTreeFailsWithTheReasonItsBoxTold) {
  const Outcome r = Run({"02:5a:11:c0:20:01"});
  // This has to be fatal, since the next statement reads element 0.
  ASSERT_EQ(m_presenter->Shown().size(), 1u);  // the job's own box
  const std::string told = zel::text::Utf16ToUtf8(m_presenter->Shown()[0].model.text);
  EXPECT_FALSE(told.empty());
  // The expected text stops after 0x8100, so the last digits of the result are left open.
  ExpectServersAnswer(r, "zelcfg: ls /: the folder cannot be listed: FOLDER_ENUM_FAILED (25), " + told + " (0x8100", "");
}

TEST_F(ZelcfgLsTest, AScenarioNamingAMissingFolderIsRefused) {
  m_scenario =
      m_dir.Write("bad.json", R"({ "devices": [ { "address": "02:5a:11:c0:10:01", "remoteFolder": "gone" } ] })");
  // The scenario is refused before the command does its work, so the error names the scenario file
  // and the JSON path, not ls.
  const Outcome r = Run({kPhone});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: " + m_scenario + ": devices[0].remoteFolder: not a directory\n");
}

}  // namespace
}  // namespace zelcfg
