// My Bluetooth Places: the shortcut through the shell by platform, explorer from the Windows
// folder when the shell fails, and the connection entry marked on the way.
#include "api/apps_places.h"

#include <mutex>

#include "config/connection_settings.h"
#include "core/bt_utils.h"
#include "package/resource_library/resource_library.h"
#include "platform/process/program_table.h"
#include "platform/shell/shell_execute.h"
#include "platform/system/system_info.h"
#include "platform/text/utf.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

class PlacesTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    zel::shell::ClearShellExecuteCalls();
    WriteHostFile("Windows/explorer.exe", "MZ");
    zel::process::RegisterProgram(u"explorer.exe", [this](const zel::process::ProgramRun& run) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_explorer.push_back(run.commandLine);
      return DWORD{0};
    });
  }
  void TearDown() override {
    // Goes first because the registered program captures this fixture and must not be started once
    // it is gone.
    zel::process::ResetProgramTable();
    zel::shell::ClearShellExecuteCalls();
    zel::system::SetOsVersion({});
    // The platform type is static and would otherwise carry one test's system into the next.
    CBtUtils::m_platformType = PLATFORM_UNKNOWN;
    ApiTest::TearDown();
  }
  static void Install(const std::u16string& folder) {
    config_test::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"INSTALLDIR", REG_SZ,
                          config_test::WideBytes(folder, true));
  }
  std::vector<std::u16string> ExplorerLines() {
    // The lock is taken anew for each poll, so the program can append in between. The wait ends at
    // the first line; if none comes in time, the result is empty.
    WaitUntil([&] {
      std::lock_guard<std::mutex> hold(m_lock);
      return !m_explorer.empty();
    });
    std::lock_guard<std::mutex> hold(m_lock);
    return m_explorer;
  }
  std::mutex m_lock;
  std::vector<std::u16string> m_explorer;
};

TEST_F(PlacesTest, TheShortcutOpensWithTheVerbOfThePlatform) {
  Install(u"C:\\Program Files\\Veltrix\\");
  const std::u16string shortcut =
      u"C:\\Program Files\\Veltrix\\" + zel::package::ResourceLibraryStrings().at(IDS_MY_BLUETOOTH_PLACES) + u".lnk";
  // The sandbox path stands for C:\Program Files\Veltrix. String 4001 has to be the one
  // IDS_MY_BLUETOOTH_PLACES names above, or the file would not be the expected shortcut.
  WriteHostFile(
      "Program Files/Veltrix/" + zel::text::Utf16ToUtf8(zel::package::ResourceLibraryStrings().at(4001)) + ".lnk", "L");
  OpenMyBluetoothPlaces();
  const auto calls = zel::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"open");
  EXPECT_EQ(calls[0].file, shortcut);
  EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
  std::lock_guard<std::mutex> hold(m_lock);
  EXPECT_TRUE(m_explorer.empty());
}

TEST_F(PlacesTest, AFailedShellStartsExplorerFromTheWindowsFolder) {
  Install(u"C:\\Program Files\\Veltrix\\");  // no shortcut there
  OpenMyBluetoothPlaces();
  // The install folder is known, so the shell is asked first; the missing shortcut makes it fail
  // with "file not found", and that failure leads to explorer.
  EXPECT_EQ(zel::shell::ShellExecuteCalls().at(0).result, SE_ERR_FNF);
  const auto lines = ExplorerLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], u"\"C:\\Windows\\explorer.exe\" ,::{6af09ec9-b429-11d4-a1fb-0090960218cb}");
}

TEST_F(PlacesTest, WithoutTheInstallationOnlyExplorerIsTriedAndOldSystemsGetTheTreeView) {
  zel::system::SetOsVersion({.major = 5, .minor = 0, .build = 2195});
  // Set back to unknown after the version changes, so that a platform type found earlier does not
  // hide version 5.0, which is Windows 2000.
  CBtUtils::m_platformType = PLATFORM_UNKNOWN;
  OpenMyBluetoothPlaces();
  EXPECT_TRUE(zel::shell::ShellExecuteCalls().empty());
  const auto lines = ExplorerLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], u"\"C:\\Windows\\explorer.exe\" /e,::{6af09ec9-b429-11d4-a1fb-0090960218cb}");
}

TEST_F(PlacesTest, AConnectionShortcutMarksItsEntry) {
  const std::u16string path = u"Software\\Veltrix\\Connections\\Office";
  config_test::SetDword(HKEY_CURRENT_USER, path, u"UUID", 0x1103);
  config_test::SetDword(HKEY_CURRENT_USER, path, u"Flags", 0);
  OpenConnectionShortcut(u"Office");
  const auto flags = config_test::GetValue(HKEY_CURRENT_USER, path, u"Flags");
  ASSERT_TRUE(flags.has_value());
  // The first byte of the little-endian DWORD, which was 0 before the call; the other three are
  // not compared.
  EXPECT_EQ(flags->data[0], 1);
  EXPECT_EQ(ExplorerLines().size(), 1u);
}

}  // namespace
}  // namespace api_test
