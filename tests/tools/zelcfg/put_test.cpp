// "zelcfg put ADDR LOCAL... [REMOTE-FOLDER]" in-process over a scenario whose phone serves a
// scratch folder tree: host files and folders sent to the root and deeper, the progress
// window shown meanwhile, and failures with the job's real result and a non-zero exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "api/apps_app.h"
#include "api/zel_apps.h"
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

class ZelcfgPutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Applications\\0001]\n"
                                "\"UUID\"=dword:00001106\n"
                                "\"GUID\"=\"{00001106-0000-1000-8000-00805F9B34FB}\"\n"
                                "\"Name\"=\"File Transfer\"\n"),
              0u);
    orvapiM::TheZelAppsApp().LoadAppConfigs();
    std::filesystem::create_directories(Phone() / "Photos");
    std::filesystem::create_directories(m_dir.Path() / "local" / "Trip");
    m_dir.Write("local/notes.txt", "hello");
    m_dir.Write("local/Trip/a.jpg", "jpeg");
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
  std::string Local(const std::string& name) const { return (m_dir.Path() / "local" / name).string(); }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--scenario", m_scenario, "put"});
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
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const std::string missing = Local("missing.txt");
  const Case cases[] = {
      {{kPhone}, kExitUsage, "zelcfg: usage: zelcfg put ADDR LOCAL... [REMOTE-FOLDER]\n"},
      {{kPhone, missing}, kExitFailure, "zelcfg: put " + missing + ": no such file or folder\n"},
      {{kPhone, Local("notes.txt"), "/Nope"}, kExitFailure, "zelcfg: put /Nope: no '/Nope' on the device\n"},
      {{"02:5a", Local("notes.txt")}, kExitFailure, "zelcfg: '02:5a' is not a device address (xx:xx:xx:xx:xx:xx)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(Phone() / "notes.txt"));
}

TEST_F(ZelcfgPutTest, ARefusedFileEndsWithTheServersAnswer) {
  sim::TheRemoteFileServer().InjectFault("/notes.txt", sim::FtpOp::Put, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  const Outcome r = Run({kPhone, Local("notes.txt")});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("zelcfg: put: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(0x81000108)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(Phone() / "notes.txt"));
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

}  // namespace
}  // namespace zelcfg
