// The apps bridge's utilities: code-page copies, string lists, the user's temporary and copy
// folders, and the control-panel applet's command line.
#include "api/apps_utilities.h"

#include <mutex>

#include "platform/file/file_attributes.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/sync.h"
#include "platform/process/process.h"
#include "platform/process/program_table.h"
#include "platform/text/code_page.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

class UtilitiesTest : public ApiTest {
 protected:
  void TearDown() override {
    // The applet test registers a program whose function refers to that test's local variables, so
    // the entry must not stay for a later test to run.
    zel::process::ResetProgramTable();
    ApiTest::TearDown();
  }
  static bool IsFolder(const WString& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has all its bits set, the directory bit among them, so it must be ruled
    // out before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
};

TEST_F(UtilitiesTest, CodePageCopiesConvertWholeTextsAndNothingForNoText) {
  // The two bytes C3 A9 are one character in UTF-8, so five bytes become four characters here and
  // five bytes again on the way back.
  const auto wide = AppsMbToWide("caf\xc3\xa9", CP_UTF8);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide.get()), u"caf\u00e9");
  const auto narrow = AppsWideToMb(u"caf\u00e9", CP_UTF8);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(narrow.get()), "caf\xc3\xa9");
  EXPECT_EQ(AppsMbToWide(nullptr, CP_ACP), nullptr);
  EXPECT_EQ(AppsWideToMb(nullptr, CP_ACP), nullptr);
}

TEST_F(UtilitiesTest, AStringListIsCopiedUpToItsEmptyString) {
  const WCHAR list[] = u"one\0two\0\0after";
  const auto copy = DuplicateMultiString(list);
  ASSERT_NE(copy, nullptr);
  // Nine characters make up the list: "one" and "two" with their terminators are eight, and the
  // empty string that ends it is one more. The length is given because a plain conversion would
  // stop after "one".
  EXPECT_EQ(std::u16string(copy.get(), 9), std::u16string(list, 9));
  // An empty list still gives a copy, unlike a null one.
  const auto empty = DuplicateMultiString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], u'\0');
  EXPECT_EQ(DuplicateMultiString(nullptr), nullptr);
  // No empty string comes within the limit, so the search has to give up there and return nothing.
  const std::u16string endless(APPS_MULTI_STRING_MAX_CHARS + 1, u'x');
  EXPECT_EQ(DuplicateMultiString(endless.c_str()), nullptr);
}

TEST_F(UtilitiesTest, TheTemporaryBaseAndCopyFoldersAreTheUsersOwn) {
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  WCHAR base[MAX_PATH] = {};
  ASSERT_TRUE(GetTempBaseFolder(base));
  EXPECT_EQ(std::u16string(base), std::u16string(temp));
  EXPECT_TRUE(IsFolder(base));
  EXPECT_EQ(GetLocalCopyFolder(), std::u16string(temp));
  WCHAR copy[MAX_PATH] = {};
  ASSERT_TRUE(CreateCopyFolders(copy));
  // The path from GetTempPathW ends in a backslash, so the names follow directly. The second
  // folder lies inside the first, so both have to be made, and the percent signs are kept as they
  // are.
  EXPECT_EQ(std::u16string(copy), std::u16string(temp) + u"BTN%Copy%1\\BTN%Copy%2");
  EXPECT_TRUE(IsFolder(copy));
  // Made already: the same again.
  ASSERT_TRUE(CreateCopyFolders(copy));
  EXPECT_FALSE(GetTempBaseFolder(nullptr));
}

TEST_F(UtilitiesTest, TheAppletIsRunByItsFullPathThroughTheSystemsRunner) {
  EXPECT_FALSE(RunControlPanelApplet());  // no shell32.dll in the system folder
  WriteHostFile("Windows/System32/RUNDLL32.EXE", "MZ");
  WriteHostFile("Windows/System32/shell32.dll", "MZ");
  std::mutex lock;
  std::vector<std::u16string> lines;
  // The name is registered in lower case and without a folder, while the command line below has
  // the full path in upper case.
  zel::process::RegisterProgram(u"rundll32.exe", [&](const zel::process::ProgramRun& run) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(run.commandLine);
    return DWORD{0};
  });
  ASSERT_TRUE(RunControlPanelApplet());
  // The call can return before the runner has recorded its command line, so the test waits for it.
  // The lock guards the list, which the program's function may fill from another thread.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> hold(lock);
    return lines.size() == 1;
  }));
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(lines[0],
            u"\"C:\\Windows\\System32\\RUNDLL32.EXE\" \"C:\\Windows\\System32\\shell32.dll\",Control_RunDLL "
            u"\"C:\\Windows\\System32\\ZELCPL.cpl\"");
}

}  // namespace
}  // namespace api_test
