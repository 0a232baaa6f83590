// Deleting, copying and moving files; creating and removing folders; attributes.
#include "platform/file/file_ops.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/directory_ops.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Checks the calls that act on files and folders by path: deleting, copying, moving, making,
// removing and querying them. Each test lays out files in the sandbox through host helpers, makes
// the call with a drive C path, and checks both the error code and what is left on the host, since
// a refused call must not leave damage behind. Some tests hold a file open with a chosen share
// mode to see how path calls respect open handles. Many steps build on the state left by the one
// before, so their order matters.
class FileOpsTest : public SandboxTest {
 protected:
  HANDLE OpenShared(const char16_t* path, DWORD share) {
    return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }
};

TEST_F(FileOpsTest, DeleteFileFailsForEveryReasonWithItsCode) {
  WriteHostFile("ro.txt", "r");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directories(Host("dir"));
  // A missing file and a missing folder get different codes, while a folder and a read-only file
  // both come back as access denied. The last path climbs above the drive root and is rejected as
  // a name.
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {{u"C:\\missing.txt", ERROR_FILE_NOT_FOUND},
               {u"C:\\nofolder\\missing.txt", ERROR_PATH_NOT_FOUND},
               {u"C:\\dir", ERROR_ACCESS_DENIED},
               {u"C:\\ro.txt", ERROR_ACCESS_DENIED},
               {u"C:\\..\\x", ERROR_INVALID_NAME}};
  for (const auto& c : cases) {
    EXPECT_FALSE(DeleteFileW(c.path));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The read-only file must survive the refused delete.
  EXPECT_TRUE(HostExists("ro.txt"));
}

TEST_F(FileOpsTest, DeleteFileWaitsForOpensThatDoNotShareDelete) {
  WriteHostFile("open.txt", "o");
  const HANDLE h = OpenShared(u"C:\\open.txt", FILE_SHARE_READ);
  // Nothing blocks here: the call fails at once and has to be made again after the handle is
  // closed. The upper-case path shows that the open is found whatever the spelling.
  EXPECT_FALSE(DeleteFileW(u"C:\\OPEN.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  const HANDLE sharing = OpenShared(u"C:\\open.txt", FILE_SHARE_READ | FILE_SHARE_DELETE);
  // Sharing delete lets the call succeed while the file is still open.
  EXPECT_TRUE(DeleteFileW(u"C:\\open.txt"));
  // Closed before the host is checked, so the test does not depend on whether the name goes at the
  // delete or at the last close.
  CloseHandle(sharing);
  EXPECT_FALSE(HostExists("open.txt"));
}

TEST_F(FileOpsTest, CopyFileHonoursFailIfExists) {
  WriteHostFile("src.txt", "new");
  WriteHostFile("dst.txt", "old");
  // TRUE means fail if the target exists, and the old content must come through untouched.
  EXPECT_FALSE(CopyFileW(u"C:\\src.txt", u"C:\\dst.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadHostFile("dst.txt"), "old");
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\dst.txt", FALSE));
  EXPECT_EQ(ReadHostFile("dst.txt"), "new");
  // The same flag does no harm when the target is absent.
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\fresh.txt", TRUE));
  EXPECT_EQ(ReadHostFile("fresh.txt"), "new");
  EXPECT_FALSE(CopyFileW(u"C:\\none.txt", u"C:\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A copy whose source is missing must not leave an empty target behind.
  EXPECT_FALSE(HostExists("x.txt"));
}

TEST_F(FileOpsTest, CopyFileKeepsAttributesAndWriteTime) {
  WriteHostFile("src.txt", "data");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\src.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  // The copy ends up read-only itself, so its content has to be written even though that attribute
  // is carried over.
  ASSERT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\copy.txt", TRUE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\copy.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  WIN32_FILE_ATTRIBUTE_DATA a, b;
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\src.txt", GetFileExInfoStandard, &a));
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\copy.txt", GetFileExInfoStandard, &b));
  EXPECT_EQ(a.ftLastWriteTime.dwLowDateTime, b.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(b.nFileSizeLow, 4u);
  // A read-only target cannot be overwritten.
  EXPECT_FALSE(CopyFileW(u"C:\\src.txt", u"C:\\copy.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileOpsTest, CopyOntoAnOpenTargetIsASharingViolation) {
  WriteHostFile("src.txt", "s");
  WriteHostFile("busy.txt", "b");
  // This handle shares reading but not writing, and replacing the content needs write access to
  // the target.
  const HANDLE h = OpenShared(u"C:\\busy.txt", FILE_SHARE_READ);
  EXPECT_FALSE(CopyFileW(u"C:\\src.txt", u"C:\\busy.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_EQ(ReadHostFile("busy.txt"), "b");
}

TEST_F(FileOpsTest, MoveFileRefusesAnExistingTargetUnlessReplacing) {
  WriteHostFile("a.txt", "a");
  WriteHostFile("b.txt", "b");
  // An existing target is ERROR_ALREADY_EXISTS for a move, while a copy reports ERROR_FILE_EXISTS
  // for the same situation.
  EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(u"C:\\a.txt", u"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(HostExists("a.txt"));
  EXPECT_EQ(ReadHostFile("b.txt"), "a");
  // The replacing move above used up a.txt, so the source is now missing.
  EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\c.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // With no flags a move needs a target, so a null one is a bad argument even though the source
  // exists.
  EXPECT_FALSE(MoveFileExW(u"C:\\b.txt", nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(MoveFileExW(u"C:\\b.txt", u"C:\\c.txt", 0x4));  // after a reboot: not here
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileOpsTest, MoveFileMovesFoldersAndRenamesCase) {
  WriteHostFile("folder/inside.txt", "i");
  EXPECT_TRUE(MoveFileW(u"C:\\folder", u"C:\\moved"));
  EXPECT_EQ(ReadHostFile("moved/inside.txt"), "i");
  // Ignoring case, source and target are the same file, so the check for an existing target must
  // not refuse this rename.
  EXPECT_TRUE(MoveFileW(u"C:\\moved\\inside.txt", u"C:\\moved\\INSIDE.txt"));
  EXPECT_TRUE(HostExists("moved/INSIDE.txt"));
  // The old spelling has to be gone on the host, which rules out a rename that reports success and
  // does nothing.
  EXPECT_FALSE(HostExists("moved/inside.txt"));
}

TEST_F(FileOpsTest, MoveFileWaitsForOpensThatDoNotShareDelete) {
  WriteHostFile("a.txt", "a");
  const HANDLE h = OpenShared(u"C:\\a.txt", FILE_SHARE_READ);
  // A move takes the old name away, so it needs the open handle to share delete just as deleting
  // does. It is refused at once and works after the close.
  EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_TRUE(MoveFileW(u"C:\\a.txt", u"C:\\b.txt"));
}

TEST_F(FileOpsTest, CreateAndRemoveDirectory) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\made", nullptr));
  // The name differs only in case, so it counts as the folder just made.
  EXPECT_FALSE(CreateDirectoryW(u"C:\\MADE", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last level is created; a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryW(u"C:\\no\\parent", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Puts a file inside so that the next removal meets a folder with content.
  WriteHostFile("made/file.txt", "f");
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\made"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // A file in place of a folder gets its own code, distinct from a missing name.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\made\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\absent"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The drive root cannot be removed; only the failure is checked here, not its code.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\"));
  // Removal is never recursive, so the folder has to be emptied before it can go.
  EXPECT_TRUE(DeleteFileW(u"C:\\made\\file.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\made"));
  EXPECT_FALSE(HostExists("made"));
}

TEST_F(FileOpsTest, ShCreateDirectoryExMakesEveryLevel) {
  // Unlike the other calls here, this one returns the error code itself, with zero for success.
  // The casts turn the DWORD codes into its int result type.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\a\\b\\c", nullptr), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(std::filesystem::is_directory(Host("a/b/c")));
  // Neither the different case nor the trailing backslash makes this a new folder.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\A\\B\\C\\", nullptr), static_cast<int>(ERROR_ALREADY_EXISTS));
  // The last error is set as well as the return value.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  WriteHostFile("a/file", "");
  // A file standing at the last level is reported as an existing file, but one standing in the
  // middle of the path makes the path below it impossible to reach.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\a\\file", nullptr), static_cast<int>(ERROR_FILE_EXISTS));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\a\\file\\below", nullptr), static_cast<int>(ERROR_PATH_NOT_FOUND));
  // Only full paths are accepted; this one is refused before any folder is made from it.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\dir", nullptr), static_cast<int>(ERROR_BAD_PATHNAME));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\..\\up", nullptr), static_cast<int>(ERROR_INVALID_NAME));
}

TEST_F(FileOpsTest, AttributesRoundTrip) {
  WriteHostFile("f.txt", "f");
  std::filesystem::create_directories(Host("d"));
  // A file with no attributes set reads as ARCHIVE, while folders and the drive root read as
  // DIRECTORY alone.
  EXPECT_EQ(GetFileAttributesW(u"C:\\f.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesW(u"C:\\d"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(u"C:\\"), FILE_ATTRIBUTE_DIRECTORY);
  // Cases run in order on the same two items, so each starts from the attributes the previous one
  // left. The directory bit follows what the item is: setting it on a file is dropped, and a
  // folder keeps it whatever is set. NORMAL clears the rest, so the file then reads NORMAL and the
  // folder plain DIRECTORY.
  struct Case {
    const char16_t* path;
    DWORD set;
    DWORD get;
  } cases[] = {{u"C:\\f.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
               {u"C:\\f.txt", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
               {u"C:\\f.txt", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
               {u"C:\\f.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE},
               {u"C:\\d", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY},
               {u"C:\\d", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY},
               {u"C:\\d", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY}};
  for (const auto& c : cases) {
    // Also shows that attributes can be changed on an item that is currently read-only, since the
    // case after each READONLY one must succeed.
    ASSERT_TRUE(SetFileAttributesW(c.path, c.set));
    EXPECT_EQ(GetFileAttributesW(c.path), c.get) << std::hex << c.set;
  }
  EXPECT_EQ(GetFileAttributesW(u"C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetFileAttributesW(u"C:\\missing", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileOpsTest, ExistenceChecks) {
  WriteHostFile("f.txt", "f");
  EXPECT_TRUE(PathFileExistsW(u"C:\\F.TXT"));
  EXPECT_FALSE(PathFileExistsW(u"C:\\g.txt"));
  // Success is the directory attribute bit, 0x10, and not TRUE, so callers should test for
  // non-zero instead of comparing with TRUE.
  EXPECT_EQ(PathIsDirectoryW(u"C:\\"), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
  // A file that exists and a name that does not both give FALSE, so this call cannot tell them
  // apart.
  EXPECT_EQ(PathIsDirectoryW(u"C:\\f.txt"), FALSE);
  EXPECT_EQ(PathIsDirectoryW(u"C:\\nothing"), FALSE);
}

TEST_F(FileOpsTest, AttributeDataGivesSizeAndTimes) {
  WriteHostFile("sized.bin", std::string(1234, 'x'));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\sized.bin", GetFileExInfoStandard, &data));
  // The size is split into two halves; 1234 fits in the low one, so the high one must be zero.
  EXPECT_EQ(data.nFileSizeLow, 1234u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  // This value only marks the end of the list of levels, so it is refused even though the path is
  // good.
  EXPECT_FALSE(GetFileAttributesExW(u"C:\\sized.bin", GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zel::file
