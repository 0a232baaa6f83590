// "zelcfg put ADDR LOCAL... [REMOTE-FOLDER]" in-process over a scenario whose phone serves a
// scratch folder tree: host files and folders sent to the root and deeper, the progress
// window shown meanwhile, and failures with the job's real result and a non-zero exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/tools/zelcfg/remote_folder_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

class ZelcfgPutTest : public zelcfg_test::RemoteFolderTest {
 protected:
  ZelcfgPutTest() : RemoteFolderTest("put") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RemoteFolderTest::SetUp());
    std::filesystem::create_directories(Phone() / "Photos");
    std::filesystem::create_directories(m_dir.Path() / "local" / "Trip");
    m_dir.Write("local/notes.txt", "hello");
    m_dir.Write("local/Trip/a.jpg", "jpeg");
  }
  std::string Local(const std::string& name) const { return (m_dir.Path() / "local" / name).string(); }
};

TEST_F(ZelcfgPutTest, SendsHostFilesAndFoldersToTheRootAndDeeper) {
  Outcome r = Run({kPhone, Local("notes.txt")});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "sent 1 item to /\n");
  EXPECT_EQ(Read(Phone() / "notes.txt"), "hello");
  EXPECT_FALSE(m_presenter->ProgressUpdates().empty());  // the job's progress window

  r = Run({kPhone, Local("notes.txt"), Local("Trip/"), "/Photos"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "sent 2 items to /Photos\n");
  EXPECT_EQ(Read(Phone() / "Photos" / "notes.txt"), "hello");
  EXPECT_EQ(Read(Phone() / "Photos" / "Trip" / "a.jpg"), "jpeg");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(std::filesystem::exists(Local("notes.txt")));  // sent, not moved
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgPutTest, AHostFileOutsideTheWindowsNameSpaceIsSentToo) {
  // The working directory (the build tree) is shown nowhere in the Windows name space.
  const std::filesystem::path outside = std::filesystem::current_path() / ("zelcfg-put-" + std::to_string(getpid()));
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "far.txt", std::ios::binary) << "far";
  const Outcome r = Run({kPhone, (outside / "far.txt").string()});
  std::filesystem::remove_all(outside);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(Read(Phone() / "far.txt"), "far");
}

TEST_F(ZelcfgPutTest, FailuresAreOneLineWithTheirExitCode) {
  const std::string missing = Local("missing.txt");
  const zelcfg_test::FailureCase cases[] = {
      {{kPhone}, kExitUsage, "zelcfg: usage: zelcfg put ADDR LOCAL... [REMOTE-FOLDER]\n"},
      {{kPhone, missing}, kExitFailure, "zelcfg: put " + missing + ": no such file or folder\n"},
      {{kPhone, Local("notes.txt"), "/Nope"}, kExitFailure, "zelcfg: put /Nope: no '/Nope' on the device\n"},
  };
  ExpectOneLineFailures(cases);
  EXPECT_FALSE(std::filesystem::exists(Phone() / "notes.txt"));
}

TEST_F(ZelcfgPutTest, ARefusedFileEndsWithTheServersAnswer) {
  sim::TheRemoteFileServer().InjectFault("/notes.txt", sim::FtpOp::Put, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  ExpectServersAnswer(Run({kPhone, Local("notes.txt")}), "zelcfg: put: ", "(0x81000108)");
  EXPECT_FALSE(std::filesystem::exists(Phone() / "notes.txt"));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

}  // namespace
}  // namespace zelcfg
