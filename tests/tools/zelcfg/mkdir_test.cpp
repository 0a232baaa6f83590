// "zelcfg mkdir ADDR PATH" in-process over a scenario whose phone serves a scratch folder
// tree: folders made at the root and deeper, one that is there already, and the one-line errors.
#include <gtest/gtest.h>

#include "tests/tools/zelcfg/remote_folder_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// Runs the folder-making command against a phone backed by a scratch folder, and checks both what
// is printed and what exists on disk afterwards. SetUp provides one folder and one file, which
// serve as parent, as existing target and as obstacle. Success and refusal alike must leave the
// file server without open connections.
class ZelcfgMkdirTest : public zelcfg_test::RemoteFolderTest {
 protected:
  ZelcfgMkdirTest() : RemoteFolderTest("mkdir") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RemoteFolderTest::SetUp());
    std::filesystem::create_directories(Phone() / "Photos");
    m_dir.Write("phone/notes.txt", "hi");
  }
};

TEST_F(ZelcfgMkdirTest, MakesFoldersAtTheRootAndDeeper) {
  Outcome r = Run({kPhone, "/Trip & Co"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "created folder /Trip & Co\n");
  EXPECT_TRUE(std::filesystem::is_directory(Phone() / "Trip & Co"));
  r = Run({kPhone, "\\Photos\\2024\\"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The path is echoed as typed, with its backslashes and the trailing one, while the folder on
  // disk is plain Photos/2024.
  EXPECT_EQ(r.out, "created folder \\Photos\\2024\\\n");
  EXPECT_TRUE(std::filesystem::is_directory(Phone() / "Photos" / "2024"));
  // A folder that exists already is a success with a sentence of its own, not an error.
  r = Run({kPhone, "/Photos"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "folder /Photos was there already\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(m_presenter->Shown().empty());
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgMkdirTest, FailuresAreOneLineWithTheirExitCode) {
  // Paths without a usable last name, such as / and /Photos/.., are usage errors, while trouble
  // found on the device is a failure. The lone 02:5a lacks a path, so it gets the usage line like
  // the first case.
  const zelcfg_test::FailureCase cases[] = {
      {{kPhone}, kExitUsage, "zelcfg: usage: zelcfg mkdir ADDR PATH\n"},
      {{kPhone, "/a", "extra"}, kExitUsage, "zelcfg: usage: zelcfg mkdir ADDR PATH\n"},
      {{kPhone, "/"}, kExitUsage, "zelcfg: mkdir /: not a folder name\n"},
      {{kPhone, "/Photos/.."}, kExitUsage, "zelcfg: mkdir /Photos/..: not a folder name\n"},
      {{"02:5a"}, kExitUsage, "zelcfg: usage: zelcfg mkdir ADDR PATH\n"},
      {{kPhone, "/Nope/x"}, kExitFailure, "zelcfg: mkdir /Nope/x: no '/Nope' on the device\n"},
      {{kPhone, "/notes.txt"}, kExitFailure, "zelcfg: mkdir /notes.txt: a file of that name is there\n"},
      {{kPhone, "/notes.txt/x"}, kExitFailure, "zelcfg: mkdir /notes.txt/x: '/notes.txt' is a file, not a folder\n"},
  };
  ExpectOneLineFailures(cases);
  // A failed parent must not lead to x being made in the root instead.
  EXPECT_FALSE(std::filesystem::exists(Phone() / "x"));
  // Missing parents are not created on the way: /Nope/x leaves no Nope behind.
  EXPECT_FALSE(std::filesystem::exists(Phone() / "Nope"));
}

TEST_F(ZelcfgMkdirTest, ARefusedFolderFailsWithTheServersAnswer) {
  // The fault is tied to one path and one operation, and has to be in place before the command
  // runs.
  sim::TheRemoteFileServer().InjectFault("/Locked", sim::FtpOp::CreateFolder,
                                         {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  ExpectServersAnswer(Run({kPhone, "/Locked"}), "zelcfg: mkdir /Locked: ", "(0x8100");
  EXPECT_FALSE(std::filesystem::exists(Phone() / "Locked"));
  // The connection must be closed after a refusal too.
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

}  // namespace
}  // namespace zelcfg
