// Private folders and the volume's free space: what the temporary keep-both copies of a send
// rely on.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/disk_space.h"
#include "platform/file/private_folder.h"
#include "tests/platform/file/sandbox.h"

namespace zel::file {
namespace {

// Checks that CreatePrivateFolder makes or accepts only a real folder with mode 0700, and that
// GetDiskFreeSpaceExW reports sizes for existing folders alone. Tests prepare folders, links and
// files on the host side, call through the Windows path, then read the host mode or last error.
class PrivateFolder : public SandboxTest {
 protected:
  mode_t HostMode(const std::string& relative) const {
    struct stat st;
    return lstat(Host(relative).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }
};

TEST_F(PrivateFolder, IsCreatedForItsUserAloneAndAcceptedAgain) {
  ASSERT_EQ(CreatePrivateFolder(u"C:\\copies"), ERROR_SUCCESS);
  EXPECT_EQ(HostMode("copies") & 0777, 0700u);
  EXPECT_EQ(CreatePrivateFolder(u"C:\\copies\\"), ERROR_SUCCESS);
}

TEST_F(PrivateFolder, RefusesWhatOthersCouldReachOrReplace) {
  std::filesystem::create_directories(Host("open"));
  // Set explicitly because the mode of a new folder depends on the umask.
  chmod(Host("open").c_str(), 0755);
  std::filesystem::create_directories(Host("target"));
  // The link's target is itself private, so the refusal below can only come from the link.
  chmod(Host("target").c_str(), 0700);
  std::filesystem::create_directory_symlink(Host("target"), Host("link"));
  WriteHostFile("file", "x");
  struct Case {
    const char16_t* path;
    DWORD dwError;
  };
  // A missing parent is reported, not created.
  const Case cases[] = {
      {u"C:\\open", ERROR_ACCESS_DENIED},
      {u"C:\\link", ERROR_ACCESS_DENIED},
      {u"C:\\file", ERROR_ALREADY_EXISTS},
      {u"C:\\missing\\copies", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(CreatePrivateFolder(c.path), c.dwError) << std::filesystem::path(c.path);
  EXPECT_EQ(HostMode("open"), 0755u);  // left as it was
}

TEST_F(PrivateFolder, FreeSpaceIsReadForAnExistingFolderOnly) {
  ULARGE_INTEGER avail{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &avail, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  // Space available to the caller may be less than all free space, hence "at most" rather than
  // equal.
  EXPECT_LE(avail.QuadPart, free.QuadPart);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  EXPECT_TRUE(GetDiskFreeSpaceExW(u"C:\\", nullptr, nullptr, nullptr));
  WriteHostFile("file", "x");
  // Cleared so that an old code cannot satisfy the check below.
  SetLastError(0);
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\file", &avail, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\missing", &avail, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace zel::file
