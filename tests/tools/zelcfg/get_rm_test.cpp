// "zelcfg get ADDR REMOTE LOCAL-FOLDER" and "zelcfg rm ADDR PATH" in-process over a scenario
// whose phone serves a scratch folder tree: files and folders fetched and deleted, the
// progress bar shown, and the one-line errors with their exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "api/apps_app.h"
#include "api/zel_apps.h"
#include "platform/file/folder_layout.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/ui/scripted_presenter.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"
#include "sim/world.h"
#include "tests/sim/scratch_dir.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/zelcfg_run.h"

namespace zelcfg {
namespace {
namespace fs = std::filesystem;

constexpr char kPhone[] = "02:5a:11:c0:10:01";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class ZelcfgGetRmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file-transfer application, as the installer registers it.
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Applications\\0001]\n"
                                "\"UUID\"=dword:00001106\n"
                                "\"GUID\"=\"{00001106-0000-1000-8000-00805F9B34FB}\"\n"
                                "\"Name\"=\"File Transfer\"\n"),
              0u);
    orvapiM::TheZelAppsApp().LoadAppConfigs();
    zel::file::UseSandbox(m_drive.Path().string());
    fs::create_directories(Phone() / "Photos" / "2024");
    m_dir.Write("phone/notes.txt", std::string("hi\0there", 8));
    m_dir.Write("phone/Photos/a.jpg", "12345");
    m_dir.Write("phone/Photos/2024/deep.txt", "1234567");
    fs::create_directories(m_dir.Path() / "out");
    m_scenario = m_dir.Write("world.json", R"({
      "radio": { "address": "02:5a:11:c0:00:01" },
      "devices": [
        { "address": "02:5a:11:c0:10:01", "name": "Phone", "paired": true, "remoteFolder": "phone",
          "services": [ { "uuid": "0x1106", "name": "OBEX File Transfer", "rfcommChannel": 10 } ] }
      ]
    })");
  }
  void TearDown() override {
    sim::TheRemoteFileServer().WaitIdle();
    orvapiM::ZELAPPS_DeleteAllFolderMgrs();
    sim::TheRemoteFileServer().Reset();
    zel::file::UseDefaultLayout();
  }
  fs::path Phone() const { return m_dir.Path() / "phone"; }
  fs::path Out() const { return m_dir.Path() / "out"; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--scenario", m_scenario});
    std::ostringstream out, err;
    const int code = zelcfg::Run(args, out, err);
    return {code, out.str(), err.str()};
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scopedPresenter{m_presenter};
  sim_test::ScratchDir m_dir;
  sim_test::ScratchDir m_drive;
  std::string m_scenario;
};

TEST_F(ZelcfgGetRmTest, GetFetchesAFileOrAFolderWithAProgressBar) {
  Outcome r = Run({"get", kPhone, "/notes.txt", Out().string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "fetched /notes.txt into " + Out().string() + "\n");
  EXPECT_EQ(Read(Out() / "notes.txt"), std::string("hi\0there", 8));
  EXPECT_FALSE(m_presenter->ProgressUpdates().empty());
  r = Run({"get", kPhone, "/Photos", Out().string() + "/"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "fetched folder /Photos into " + Out().string() + "/\n");
  EXPECT_EQ(Read(Out() / "Photos" / "a.jpg"), "12345");
  EXPECT_EQ(Read(Out() / "Photos" / "2024" / "deep.txt"), "1234567");
  // A Windows path names the folder as it is.
  fs::create_directories(m_drive.Path() / "Downloads");
  r = Run({"get", kPhone, "/Photos/a.jpg", "C:\\Downloads"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "fetched /Photos/a.jpg into C:\\Downloads\n");
  EXPECT_EQ(Read(m_drive.Path() / "Downloads" / "a.jpg"), "12345");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(m_presenter->Shown().empty());
  EXPECT_TRUE(fs::exists(Phone() / "notes.txt"));  // fetched, not moved
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgGetRmTest, RmDeletesAFileOrAFolderWithEverythingInIt) {
  Outcome r = Run({"rm", kPhone, "/notes.txt"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "deleted /notes.txt\n");
  EXPECT_FALSE(fs::exists(Phone() / "notes.txt"));
  r = Run({"rm", kPhone, "\\Photos\\"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "deleted folder \\Photos\\\n");
  EXPECT_FALSE(fs::exists(Phone() / "Photos"));
  EXPECT_TRUE(fs::is_empty(Phone()));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgGetRmTest, FailuresAreOneLineWithTheirExitCode) {
  const std::string out = Out().string();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(ZelcfgGetRmTest, ARefusedTransferFailsWithTheServersAnswer) {
  sim::TheRemoteFileServer().InjectFault("/notes.txt", sim::FtpOp::Get, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  sim::TheRemoteFileServer().InjectFault("/Photos/a.jpg", sim::FtpOp::Delete, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  for (const auto& args : {std::vector<std::string>{"get", kPhone, "/notes.txt", Out().string()},
                           std::vector<std::string>{"rm", kPhone, "/Photos"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome r = Run(args);
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_EQ(r.err.rfind("zelcfg: " + args[0] + " " + args[2] + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(0x81000108)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(Out() / "notes.txt"));
  EXPECT_TRUE(fs::exists(Phone() / "Photos" / "a.jpg"));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

}  // namespace
}  // namespace zelcfg
