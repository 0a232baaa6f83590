// Known folders, the temp, Windows and system folders, and temporary file names in a sandbox.
#include "platform/file/known_folders.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/file/path_map.h"
#include "platform/file/task_memory.h"
#include "platform/text/utf.h"
#include "sandbox.h"

namespace zel::file {
namespace {

using KnownFoldersTest = SandboxTest;

// Checks folder lookup by CSIDL and by KNOWNFOLDERID, the temp, Windows and system directory
// calls, and temporary file names. One table pairs both kinds of identifier with the Windows path
// and host folder they must give, so a single loop shows that the two lookups agree. Other tests
// remove or redirect a folder, or pass bad arguments, to pin down error codes and what happens to
// the output arguments. Strings from SHGetKnownFolderPath belong to the caller, who frees them
// with CoTaskMemFree.
struct FolderCase {
  int csidl;
  const KNOWNFOLDERID* id;
  std::u16string path;
  // Relative to the sandbox root, as Host expects.
  std::string host;
};
const FolderCase kFolders[] = {
    {CSIDL_PERSONAL, &FOLDERID_Documents, u"C:\\Users\\user\\Documents", "Users/user/Documents"},
    {CSIDL_DESKTOPDIRECTORY, &FOLDERID_Desktop, u"C:\\Users\\user\\Desktop", "Users/user/Desktop"},
    {CSIDL_APPDATA, &FOLDERID_RoamingAppData, u"C:\\Users\\user\\AppData\\Roaming", "Users/user/AppData/Roaming"},
    {CSIDL_LOCAL_APPDATA, &FOLDERID_LocalAppData, u"C:\\Users\\user\\AppData\\Local", "Users/user/AppData/Local"},
    {CSIDL_COMMON_APPDATA, &FOLDERID_ProgramData, u"C:\\ProgramData", "ProgramData"},
    {CSIDL_WINDOWS, &FOLDERID_Windows, u"C:\\Windows", "Windows"},
    {CSIDL_SYSTEM, &FOLDERID_System, u"C:\\Windows\\System32", "Windows/System32"},
    {CSIDL_PROGRAM_FILES, &FOLDERID_ProgramFiles, u"C:\\Program Files", "Program Files"},
};

TEST_F(KnownFoldersTest, EveryKnownFolderIsInTheSandboxAndExists) {
  for (const auto& c : kFolders) {
    SCOPED_TRACE(c.host);
    WCHAR path[MAX_PATH];
    // No create flag is given, so each folder must already exist once the sandbox is set up.
    ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(text::Utf16ToUtf8(path), text::Utf16ToUtf8(c.path));
    EXPECT_TRUE(std::filesystem::is_directory(Host(c.host)));
    PWSTR known = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(*c.id, 0, nullptr, &known), S_OK);
    EXPECT_EQ(text::Utf16ToUtf8(known), text::Utf16ToUtf8(c.path));
    CoTaskMemFree(known);
  }
}

TEST_F(KnownFoldersTest, MissingFolderNeedsTheCreateFlag) {
  // The sandbox starts with this folder in place, so it has to be removed to reach the missing
  // case.
  std::filesystem::remove_all(Host("Users/user/AppData/Roaming"));
  // Filled with junk, like the pointer value 1 below, to prove that a failed lookup clears its
  // output.
  WCHAR path[MAX_PATH] = u"junk";
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL);
  EXPECT_EQ(path[0], 0);
  PWSTR known = reinterpret_cast<PWSTR>(1);
  // The same missing folder is a plain E_FAIL from the CSIDL call but a wrapped Win32 code here.
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(known, nullptr);
  // With this flag the path is returned without looking at the disk, and the folder stays missing.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path), S_OK);
  EXPECT_FALSE(std::filesystem::exists(Host("Users/user/AppData/Roaming")));
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\user\\AppData\\Roaming");
  EXPECT_TRUE(std::filesystem::is_directory(Host("Users/user/AppData/Roaming")));
  // The CSIDL call has just made the folder; without removing it again, KF_FLAG_CREATE would have
  // nothing to prove.
  std::filesystem::remove_all(Host("Users/user/AppData/Roaming"));
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &known), S_OK);
  CoTaskMemFree(known);
  EXPECT_TRUE(std::filesystem::is_directory(Host("Users/user/AppData/Roaming")));
}

TEST_F(KnownFoldersTest, UnknownFoldersAreInvalidArguments) {
  WCHAR path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x3F, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
  const KNOWNFOLDERID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  PWSTR known = nullptr;
  EXPECT_EQ(SHGetKnownFolderPath(unknown, 0, nullptr, &known), E_INVALIDARG);
  EXPECT_EQ(known, nullptr);
}

TEST_F(KnownFoldersTest, KnownFolderCanBePointedElsewhere) {
  const std::string elsewhere = Host("docs-elsewhere");
  // Redirecting changes both the reported path and the mapping: D:\Docs\card.vcf resolves into the
  // new host folder although the test gives drive D no root.
  ASSERT_TRUE(SetKnownFolder(CSIDL_PERSONAL, u"D:\\Docs", elsewhere));
  WCHAR path[MAX_PATH];
  // The test never makes the host folder itself, so the create flag is passed to have it exist for
  // the check below.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"D:\\Docs");
  EXPECT_TRUE(std::filesystem::is_directory(elsewhere));
  std::string host;
  ASSERT_EQ(ToHostPath(u"D:\\Docs\\card.vcf", &host), ERROR_SUCCESS);
  EXPECT_EQ(host, elsewhere + "/card.vcf");
  EXPECT_FALSE(SetKnownFolder(CSIDL_PERSONAL, u"not\\full", ""));
}

TEST_F(KnownFoldersTest, TempWindowsAndSystemFoldersFollowBufferRules) {
  const std::u16string temp = u"C:\\Users\\user\\AppData\\Local\\Temp\\";
  WCHAR small[4] = u"abc";
  // The path has 33 characters including its closing backslash. A buffer that is too small gets
  // 34, the size needed with the terminator, and is left untouched; success gives 33.
  EXPECT_EQ(GetTempPathW(4, small), temp.size() + 1);
  EXPECT_EQ(std::u16string(small), u"abc");
  WCHAR path[MAX_PATH];
  EXPECT_EQ(GetTempPathW(MAX_PATH, path), temp.size());
  EXPECT_EQ(std::u16string(path), temp);
  EXPECT_TRUE(std::filesystem::is_directory(Host("Users/user/AppData/Local/Temp")));
  // Counts exclude the terminator, and these paths have no closing backslash: 10 for C:\Windows,
  // 19 for the system folder. Asking with no buffer gives 20, the size needed.
  EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows");
  EXPECT_EQ(GetSystemDirectoryW(path, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32");
  EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), 20u);
}

TEST_F(KnownFoldersTest, TempFileNamesAreUniqueAndCreated) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::set<std::u16string> names;
  for (int i = 0; i < 20; ++i) {
    WCHAR name[MAX_PATH];
    // Number 0 asks for a free name and creates the file to reserve it. Only the first three
    // characters of the prefix are used, so "zelcfg" becomes "zel".
    const UINT number = GetTempFileNameW(temp, u"zelcfg", 0, name);
    ASSERT_NE(number, 0u);
    const std::u16string text(name);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind(std::u16string(temp) + u"zel", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 4), u".TMP");
    EXPECT_TRUE(PathFileExistsW(name));
    names.insert(text);
  }
  // The set drops duplicates, so 20 entries mean 20 different names.
  EXPECT_EQ(names.size(), 20u);
}

TEST_F(KnownFoldersTest, TempFileNameWithANumberOnlyMakesTheName) {
  WCHAR name[MAX_PATH];
  // A number other than 0 is written in hexadecimal and nothing touches the disk, so the missing
  // folder does no harm.
  EXPECT_EQ(GetTempFileNameW(u"C:\\nowhere", u"ab", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\nowhere\\ab1A2B.TMP");
  EXPECT_FALSE(PathFileExistsW(name));
  // Number 0 has to create a file, so the same missing folder is now an error.
  EXPECT_EQ(GetTempFileNameW(u"C:\\nowhere", u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_EQ(GetTempFileNameW(nullptr, u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zel::file
