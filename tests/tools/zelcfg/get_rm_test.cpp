// "zelcfg get ADDR REMOTE LOCAL-FOLDER" and "zelcfg rm ADDR PATH" in-process over a scenario
// whose phone serves a scratch folder tree: files and folders fetched and deleted, the
// progress bar shown, and the one-line errors with their exit codes.
#include <gtest/gtest.h>

#include "platform/file/folder_layout.h"
#include "tests/tools/zelcfg/remote_folder_fixture.h"

namespace zelcfg {
namespace {
namespace fs = std::filesystem;

using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// The command is each case's first argument: "get" or "rm".
class ZelcfgGetRmTest : public zelcfg_test::RemoteFolderTest {
 protected:
  ZelcfgGetRmTest() : RemoteFolderTest("") {}
  void SetUp() override {
    // A fatal assertion inside the base SetUp only leaves that function. The wrapper makes this
    // one return too, so nothing is built on a half-made fixture.
    ASSERT_NO_FATAL_FAILURE(RemoteFolderTest::SetUp());
    // Drive paths such as C:\Downloads now resolve below this scratch folder instead of the host's
    // own layout. The setting outlives the fixture object, so TearDown has to put it back.
    zel::file::UseSandbox(m_drive.Path().string());
    fs::create_directories(Phone() / "Photos" / "2024");
    // The length 8 is given because the text has a nul after "hi". A fetch that treated content as
    // a C string would bring back two bytes.
    m_dir.Write("phone/notes.txt", std::string("hi\0there", 8));
    m_dir.Write("phone/Photos/a.jpg", "12345");
    m_dir.Write("phone/Photos/2024/deep.txt", "1234567");
    // The target has to exist before a fetch: get refuses a missing local folder rather than
    // making it.
    fs::create_directories(m_dir.Path() / "out");
  }
  void TearDown() override {
    RemoteFolderTest::TearDown();
    // Without this, later tests in the same process would still resolve paths into a scratch
    // folder of this one.
    zel::file::UseDefaultLayout();
  }
  fs::path Out() const { return m_dir.Path() / "out"; }

  sim_test::ScratchDir m_drive;
};

TEST_F(ZelcfgGetRmTest, GetFetchesAFileOrAFolderWithAProgressBar) {
  Outcome r = Run({"get", kPhone, "/notes.txt", Out().string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "fetched /notes.txt into " + Out().string() + "\n");
  EXPECT_EQ(Read(Out() / "notes.txt"), std::string("hi\0there", 8));
  EXPECT_FALSE(m_presenter->ProgressUpdates().empty());
  // The folder itself arrives below the target, as out/Photos, with its subfolders. The trailing
  // slash changes nothing but the message, which repeats the argument as typed.
  r = Run({"get", kPhone, "/Photos", Out().string() + "/"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "fetched folder /Photos into " + Out().string() + "/\n");
  EXPECT_EQ(Read(Out() / "Photos" / "a.jpg"), "12345");
  EXPECT_EQ(Read(Out() / "Photos" / "2024" / "deep.txt"), "1234567");
  // A Windows path names the folder as it is.
  fs::create_directories(m_drive.Path() / "Downloads");
  // The sandbox maps this to Downloads below m_drive, which is where the file is looked for
  // afterwards.
  r = Run({"get", kPhone, "/Photos/a.jpg", "C:\\Downloads"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "fetched /Photos/a.jpg into C:\\Downloads\n");
  EXPECT_EQ(Read(m_drive.Path() / "Downloads" / "a.jpg"), "12345");
  EXPECT_EQ(r.err, "");
  // Covers the three runs together: none of them put up a message box. The empty error text above
  // belongs to the last run alone.
  EXPECT_TRUE(m_presenter->Shown().empty());
  EXPECT_TRUE(fs::exists(Phone() / "notes.txt"));  // fetched, not moved
  // A connection still counted here would mean that a command ended without closing its session.
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgGetRmTest, RmDeletesAFileOrAFolderWithEverythingInIt) {
  Outcome r = Run({"rm", kPhone, "/notes.txt"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "deleted /notes.txt\n");
  EXPECT_FALSE(fs::exists(Phone() / "notes.txt"));
  // Backslashes and a trailing separator name the same folder as /Photos. It holds a file and a
  // subfolder with another file, so the delete has to work its way down the tree.
  r = Run({"rm", kPhone, "\\Photos\\"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "deleted folder \\Photos\\\n");
  EXPECT_FALSE(fs::exists(Phone() / "Photos"));
  EXPECT_TRUE(fs::is_empty(Phone()));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgGetRmTest, FailuresAreOneLineWithTheirExitCode) {
  const std::string out = Out().string();
  // Wrong argument counts and the root folder give the usage code; what turns out to be missing on
  // the device or on the local disk gives the failure code. For /Nope/x the message names /Nope,
  // the first part that is not there, rather than the whole path.
  const zelcfg_test::FailureCase cases[] = {
      {{"get", kPhone, "/notes.txt"}, kExitUsage, "zelcfg: usage: zelcfg get ADDR REMOTE LOCAL-FOLDER\n"},
      {{"get", kPhone, "/", out}, kExitUsage, "zelcfg: get /: name a file or folder below the root\n"},
      {{"get", kPhone, "/nope.txt", out}, kExitFailure, "zelcfg: get /nope.txt: no '/nope.txt' on the device\n"},
      {{"get", kPhone, "/notes.txt", out + "/missing"}, kExitFailure,
       "zelcfg: get /notes.txt: no folder '" + out + "/missing' here\n"},
      {{"get", kPhone, "/notes.txt", "C:\\Nowhere"}, kExitFailure, "zelcfg: get /notes.txt: no folder 'C:\\Nowhere' here\n"},
      {{"rm", kPhone}, kExitUsage, "zelcfg: usage: zelcfg rm ADDR PATH\n"},
      {{"rm", kPhone, "/"}, kExitUsage, "zelcfg: rm /: the root folder cannot be deleted\n"},
      {{"rm", kPhone, "/Nope/x"}, kExitFailure, "zelcfg: rm /Nope/x: no '/Nope' on the device\n"},
  };
  ExpectOneLineFailures(cases);
  // Holds after the whole table: no failed get left a file or a folder behind.
  EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(ZelcfgGetRmTest, ARefusedTransferFailsWithTheServersAnswer) {
  sim::TheRemoteFileServer().InjectFault("/notes.txt", sim::FtpOp::Get, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  // The fault sits on a file inside the folder that is deleted. One refused item is enough to make
  // the whole rm fail, and that item stays.
  sim::TheRemoteFileServer().InjectFault("/Photos/a.jpg", sim::FtpOp::Delete, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  for (const auto& args : {std::vector<std::string>{"get", kPhone, "/notes.txt", Out().string()},
                           std::vector<std::string>{"rm", kPhone, "/Photos"}}) {
    SCOPED_TRACE(args[0]);
    // args[2] is the remote path in both commands, so the expected line starts with "zelcfg: get
    // /notes.txt: " or "zelcfg: rm /Photos: " and has the server's code in it.
    ExpectServersAnswer(Run(args), "zelcfg: " + args[0] + " " + args[2] + ": ", "(0x81000108)");
  }
  // A refused fetch must not leave an empty or partial file under the final name.
  EXPECT_FALSE(fs::exists(Out() / "notes.txt"));
  EXPECT_TRUE(fs::exists(Phone() / "Photos" / "a.jpg"));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

}  // namespace
}  // namespace zelcfg
