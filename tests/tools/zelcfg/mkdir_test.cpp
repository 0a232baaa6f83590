// "zelcfg mkdir ADDR PATH" in-process over a scenario whose phone serves a scratch folder
// tree: folders made at the root and deeper, one that is there already, and the one-line errors.
#include <gtest/gtest.h>

#include <sstream>

#include "api/apps_app.h"
#include "api/zel_apps.h"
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

constexpr char kPhone[] = "02:5a:11:c0:10:01";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class ZelcfgMkdirTest : public ::testing::Test {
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
    std::filesystem::create_directories(Phone() / "Photos");
    m_dir.Write("phone/notes.txt", "hi");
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
  }
  std::filesystem::path Phone() const { return m_dir.Path() / "phone"; }
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--scenario", m_scenario, "mkdir"});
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
  std::string m_scenario;
};

TEST_F(ZelcfgMkdirTest, MakesFoldersAtTheRootAndDeeper) {
  Outcome r = Run({kPhone, "/Trip & Co"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "created folder /Trip & Co\n");
  EXPECT_TRUE(std::filesystem::is_directory(Phone() / "Trip & Co"));
  r = Run({kPhone, "\\Photos\\2024\\"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "created folder \\Photos\\2024\\\n");
  EXPECT_TRUE(std::filesystem::is_directory(Phone() / "Photos" / "2024"));
  r = Run({kPhone, "/Photos"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "folder /Photos was there already\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(m_presenter->Shown().empty());
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgMkdirTest, FailuresAreOneLineWithTheirExitCode) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{kPhone}, kExitUsage, "zelcfg: usage: zelcfg mkdir ADDR PATH\n"},
      {{kPhone, "/a", "extra"}, kExitUsage, "zelcfg: usage: zelcfg mkdir ADDR PATH\n"},
      {{kPhone, "/"}, kExitUsage, "zelcfg: mkdir /: not a folder name\n"},
      {{kPhone, "/Photos/.."}, kExitUsage, "zelcfg: mkdir /Photos/..: not a folder name\n"},
      {{"02:5a"}, kExitUsage, "zelcfg: usage: zelcfg mkdir ADDR PATH\n"},
      {{"02:5a", "/x"}, kExitFailure, "zelcfg: '02:5a' is not a device address (xx:xx:xx:xx:xx:xx)\n"},
      {{kPhone, "/Nope/x"}, kExitFailure, "zelcfg: mkdir /Nope/x: no '/Nope' on the device\n"},
      {{kPhone, "/notes.txt"}, kExitFailure, "zelcfg: mkdir /notes.txt: a file of that name is there\n"},
      {{kPhone, "/notes.txt/x"}, kExitFailure, "zelcfg: mkdir /notes.txt/x: '/notes.txt' is a file, not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(Phone() / "x"));
  EXPECT_FALSE(std::filesystem::exists(Phone() / "Nope"));
}

TEST_F(ZelcfgMkdirTest, ARefusedFolderFailsWithTheServersAnswer) {
  sim::TheRemoteFileServer().InjectFault("/Locked", sim::FtpOp::CreateFolder,
                                         {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  const Outcome r = Run({kPhone, "/Locked"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("zelcfg: mkdir /Locked: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(0x8100"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(Phone() / "Locked"));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

}  // namespace
}  // namespace zelcfg
