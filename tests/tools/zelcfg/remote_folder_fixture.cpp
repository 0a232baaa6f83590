// The remote-folder command tests' set-up: registry entry, scenario file and what each test
// leaves behind in the shared file server and apps bridge.
#include "tests/tools/zelcfg/remote_folder_fixture.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "api/apps_app.h"
#include "api/zel_apps.h"

namespace zelcfg_test {

RemoteFolderTest::RemoteFolderTest(std::string command, std::string extraDevices)
    : m_command(std::move(command)), m_extraDevices(std::move(extraDevices)) {}

void RemoteFolderTest::SetUp() {
  // The file-transfer application, as the installer registers it.
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Applications\\0001]\n"
                              "\"UUID\"=dword:00001106\n"
                              "\"GUID\"=\"{00001106-0000-1000-8000-00805F9B34FB}\"\n"
                              "\"Name\"=\"File Transfer\"\n"),
            0u);
  orvapiM::TheZelAppsApp().LoadAppConfigs();
  const std::string extraDevices = m_extraDevices.empty() ? "" : ",\n        " + m_extraDevices;
  m_scenario = m_dir.Write("world.json", R"({
      "radio": { "address": "02:5a:11:c0:00:01" },
      "devices": [
        { "address": "02:5a:11:c0:10:01", "name": "Phone", "paired": true, "remoteFolder": "phone",
          "services": [ { "uuid": "0x1106", "name": "OBEX File Transfer", "rfcommChannel": 10 } ] })" +
                                             extraDevices + R"(
      ]
    })");
}

void RemoteFolderTest::TearDown() {
  // The file server and the apps bridge live as long as the process: idle and empty for the next test.
  sim::TheRemoteFileServer().WaitIdle();
  orvapiM::ZELAPPS_DeleteAllFolderMgrs();
  sim::TheRemoteFileServer().Reset();
}

Outcome RemoteFolderTest::Run(std::vector<std::string> args) const {
  args.insert(args.begin(), {"--scenario", m_scenario});
  if (!m_command.empty()) args.insert(args.begin() + 2, m_command);
  return ZelcfgWorldTest::Run(args);
}

void RemoteFolderTest::ExpectServersAnswer(const Outcome& r, std::string_view prefix, std::string_view answerCode) {
  EXPECT_EQ(r.code, zelcfg::kExitFailure);
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  EXPECT_NE(r.err.find(answerCode), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

std::string RemoteFolderTest::Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zelcfg_test
