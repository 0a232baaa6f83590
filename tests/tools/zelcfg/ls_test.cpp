// "zelcfg ls ADDR [PATH]" in-process over a scenario whose phone serves a scratch folder tree:
// the tables of the root and of a deeper folder, and the one-line errors.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "api/apps_app.h"
#include "api/zel_apps.h"
#include "platform/kernel/clock.h"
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

void SetRegString(HKEY key, const std::u16string& name, const std::u16string& value) {
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

class ZelcfgLsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file-transfer application, as the installer registers it.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\Applications\\0001", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD uuid = 0x1106;
    RegSetValueExW(key, u"UUID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&uuid), sizeof uuid);
    SetRegString(key, u"GUID", u"{00001106-0000-1000-8000-00805F9B34FB}");
    SetRegString(key, u"Name", u"File Transfer");
    RegCloseKey(key);
    orvapiM::TheZelAppsApp().LoadAppConfigs();
    zel::clock::SetTimeZoneBias(-60);  // UTC+1: the listing's UTC times are shown an hour later

    const std::filesystem::path tree = m_dir.Path() / "phone";
    std::filesystem::create_directories(tree / "Photos" / "2024");
    m_dir.Write("phone/Photos/2024/harbour.jpg", "1234567");
    m_dir.Write("phone/Photos/Tom & Jerry.png", "12345");
    m_dir.Write("phone/notes.txt", "hi");
    // 2024-03-07 09:05:03 UTC on everything, so that the listing's times are known.
    const auto when =
        std::chrono::file_clock::from_sys(std::chrono::sys_days{std::chrono::year{2024} / 3 / 7} +
                                          std::chrono::hours{9} + std::chrono::minutes{5} + std::chrono::seconds{3});
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
      std::filesystem::last_write_time(entry.path(), when);
    m_scenario = m_dir.Write("world.json", R"({
      "radio": { "address": "02:5a:11:c0:00:01" },
      "devices": [
        { "address": "02:5a:11:c0:10:01", "name": "Phone", "paired": true, "remoteFolder": "phone",
          "services": [ { "uuid": "0x1106", "name": "OBEX File Transfer", "rfcommChannel": 10 } ] },
        { "address": "02:5a:11:c0:20:01", "name": "Bare", "paired": true,
          "services": [ { "uuid": "0x1106", "name": "OBEX File Transfer", "rfcommChannel": 10 } ] }
      ]
    })");
  }
  void TearDown() override {
    sim::TheRemoteFileServer().WaitIdle();
    orvapiM::ZELAPPS_DeleteAllFolderMgrs();
    sim::TheRemoteFileServer().Reset();
    zel::clock::UseHostTimeZone();
  }
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--scenario", m_scenario, "ls"});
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

TEST_F(ZelcfgLsTest, ListsTheRootAndADeeperFolder) {
  Outcome r = Run({kPhone});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "NAME       SIZE  MODIFIED           TYPE\n"
            "Photos           03/07/24 10:05 AM  folder\n"
            "notes.txt  2     03/07/24 10:05 AM  file\n");
  r = Run({kPhone, "/Photos"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "NAME             SIZE  MODIFIED           TYPE\n"
            "2024                   03/07/24 10:05 AM  folder\n"
            "Tom & Jerry.png  5     03/07/24 10:05 AM  file\n");
  r = Run({kPhone, "\\Photos\\2024\\"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "NAME         SIZE  MODIFIED           TYPE\n"
            "harbour.jpg  7     03/07/24 10:05 AM  file\n");
  EXPECT_TRUE(m_presenter->Shown().empty());
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
}

TEST_F(ZelcfgLsTest, FailuresAreOneLineWithTheirExitCode) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{}, kExitUsage, "zelcfg: usage: zelcfg ls ADDR [PATH]\n"},
      {{kPhone, "/", "extra"}, kExitUsage, "zelcfg: usage: zelcfg ls ADDR [PATH]\n"},
      {{"02:5a"}, kExitFailure, "zelcfg: '02:5a' is not a device address (xx:xx:xx:xx:xx:xx)\n"},
      {{"02:5a:11:c0:99:99"}, kExitFailure, "zelcfg: no device 02:5a:11:c0:99:99 in this world\n"},
      {{kPhone, "/Nope"}, kExitFailure, "zelcfg: ls /Nope: no '/Nope' on the device\n"},
      {{kPhone, "/notes.txt"}, kExitFailure, "zelcfg: ls /notes.txt: '/notes.txt' is a file, not a folder\n"},
      {{kPhone, "/notes.txt/x"}, kExitFailure, "zelcfg: ls /notes.txt/x: '/notes.txt' is a file, not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ZelcfgLsTest, ADeviceWithoutFolderTreeFailsWithTheServersAnswer) {
  const Outcome r = Run({"02:5a:11:c0:20:01"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("zelcfg: ls /: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(0x8100"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(m_presenter->Shown().size(), 1u);  // the job's own error box
}

TEST_F(ZelcfgLsTest, AScenarioNamingAMissingFolderIsRefused) {
  m_scenario =
      m_dir.Write("bad.json", R"({ "devices": [ { "address": "02:5a:11:c0:10:01", "remoteFolder": "gone" } ] })");
  const Outcome r = Run({kPhone});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: " + m_scenario + ": devices[0].remoteFolder: not a directory\n");
}

}  // namespace
}  // namespace zelcfg
