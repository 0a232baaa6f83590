// Windows paths to host paths and back, through drive roots and mounted folders.
#include "platform/file/path_map.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/file/current_directory.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Checks the translation between Windows paths and host paths in both directions. ToHostPath is
// tested through HostOf, which also checks the returned code, while ToWindowsPath gives no value
// for host paths that have no Windows form. Drive roots and mounts are shared state that tests
// change with SetDriveRoot and MountFolder, and an empty host path removes either one.
class PathMapTest : public SandboxTest {
 protected:
  std::string HostOf(std::u16string_view path, DWORD expectedError = ERROR_SUCCESS) {
    std::string host;
    EXPECT_EQ(ToHostPath(path, &host), expectedError);
    return host;
  }
};

TEST_F(PathMapTest, DrivePathsMapUnderTheDriveRoot) {
  // Dots are resolved before mapping, so C:\x\..\y\.\z becomes y/z. A closing backslash survives
  // as a slash.
  struct Case {
    std::u16string windows;
    std::string host;  // relative to the sandbox root
  } cases[] = {{u"C:\\x\\y", "x/y"},           {u"c:\\x\\y", "x/y"},
               {u"C:/x/y", "x/y"},             {u"C:\\x\\..\\y\\.\\z", "y/z"},
               {u"C:\\dir\\", "dir/"},         {u"\\\\?\\C:\\long\\form", "long/form"},
               {u"C:\\\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"}};
  for (const auto& c : cases) EXPECT_EQ(HostOf(c.windows), Host(c.host));
  // Checked apart from the table because Host("") would end in a slash, and the drive root must
  // not.
  EXPECT_EQ(HostOf(u"C:\\"), Root());
}

TEST_F(PathMapTest, RelativePathsResolveAgainstTheCurrentDirectory) {
  // The file matters only because writing it creates the folder, which must exist to become the
  // current directory.
  WriteHostFile("work/dir/.keep", "");
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work\\dir"));
  EXPECT_EQ(HostOf(u"file.txt"), Host("work/dir/file.txt"));
  EXPECT_EQ(HostOf(u"..\\other"), Host("work/other"));
  EXPECT_EQ(HostOf(u"\\top"), Host("top"));
  // A drive letter without a backslash is relative to that drive's current directory, not to its
  // root.
  EXPECT_EQ(HostOf(u"C:sub"), Host("work/dir/sub"));
}

TEST_F(PathMapTest, ClimbingAboveTheDriveRootIsRejected) {
  // In the second path the first ".." cancels "a" and the next would leave the drive, so it is
  // refused rather than held at the root.
  for (const char16_t* path : {u"C:\\..", u"C:\\a\\..\\..\\etc\\passwd", u"..\\..\\..\\..", u"\\..\\x"})
    HostOf(path, ERROR_INVALID_NAME);
}

TEST_F(PathMapTest, NulAndBadCharactersAreRejected) {
  // The explicit length of 7 keeps the embedded NUL; built from the pointer alone, the string
  // would end at C:\a.
  HostOf(std::u16string(u"C:\\a\0\\b", 7), ERROR_INVALID_NAME);
  HostOf(u"C:\\a<b", ERROR_INVALID_NAME);
}

TEST_F(PathMapTest, UnmappedDriveIsPathNotFound) {
  HostOf(u"D:\\x", ERROR_PATH_NOT_FOUND);
  const std::string other = Host("drive_d");
  ASSERT_TRUE(SetDriveRoot('d', other));
  EXPECT_EQ(DriveRoot('D'), other);
  EXPECT_EQ(HostOf(u"d:\\x"), other + "/x");
  // An empty root unmaps the drive, so the earlier error returns.
  ASSERT_TRUE(SetDriveRoot('D', ""));
  HostOf(u"D:\\x", ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(SetDriveRoot('1', other));
}

TEST_F(PathMapTest, ExistingNamesAreFoundIgnoringCase) {
  WriteHostFile("Program Files/Veltrix/ZelRes.DLL", "x");
  EXPECT_EQ(HostOf(u"C:\\PROGRAM FILES\\veltrix\\zelres.dll"), Host("Program Files/Veltrix/ZelRes.DLL"));
  // A new name below an existing folder keeps the folder's case and its own.
  EXPECT_EQ(HostOf(u"c:\\program files\\VELTRIX\\New.txt"), Host("Program Files/Veltrix/New.txt"));
  EXPECT_EQ(HostOf(u"C:\\Missing\\Below"), Host("Missing/Below"));
}

TEST_F(PathMapTest, MountedFolderWinsOverTheDriveRoot) {
  const std::string shown = Host("elsewhere");
  ASSERT_TRUE(MountFolder(u"C:\\Shown\\Here", shown));
  EXPECT_EQ(HostOf(u"C:\\shown\\here\\a.txt"), shown + "/a.txt");
  // A mount covers whole path components, so HereNot is not taken for something inside Here.
  EXPECT_EQ(HostOf(u"C:\\Shown\\HereNot"), Host("Shown/HereNot"));
  EXPECT_EQ(ToWindowsPath(shown + "/a.txt"), u"C:\\Shown\\Here\\a.txt");
  ASSERT_TRUE(MountFolder(u"C:\\Shown\\Here", ""));
  EXPECT_EQ(HostOf(u"C:\\Shown\\Here\\a.txt"), Host("Shown/Here/a.txt"));
  EXPECT_FALSE(MountFolder(u"relative\\path", shown));
}

TEST_F(PathMapTest, HostPathsMapBackToWindowsPaths) {
  // The sibling folder shares the root's leading characters but lies outside it. A colon or
  // backslash inside a host name could not be told from Windows path syntax, and the byte 0xFF is
  // not valid UTF-8.
  struct Case {
    std::string host;
    std::optional<std::u16string> windows;
  } cases[] = {{Root(), u"C:\\"},
               {Host("a/b"), u"C:\\a\\b"},
               {Host("a/./c/../b/"), u"C:\\a\\b"},
               {Host("\xc3\xa9t\xc3\xa9"), u"C:\\\u00e9t\u00e9"},
               {Root() + "-sibling/x", std::nullopt},
               {"/definitely/elsewhere", std::nullopt},
               {Host("bad:name"), std::nullopt},
               {Host("bad\\name"), std::nullopt},
               {Host("bad\xff"), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ToWindowsPath(c.host), c.windows) << c.host;
}

TEST_F(PathMapTest, MapPathReportsBothForms) {
  MappedPath mapped;
  ASSERT_EQ(MapPath(u"c:\\A\\b", &mapped), ERROR_SUCCESS);
  // Only the drive letter is changed to upper case; names that do not exist keep the case given.
  EXPECT_EQ(mapped.windows.Format(), u"C:\\A\\b");
  EXPECT_EQ(mapped.host, Host("A/b"));
  EXPECT_EQ(MapPath(static_cast<LPCWSTR>(nullptr), &mapped), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zel::file
