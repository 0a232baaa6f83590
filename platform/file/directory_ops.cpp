// Folder creation and removal over host calls.
#include "platform/file/directory_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/host_error.h"
#include "platform/file/path_map.h"
#include "platform/file/share_table.h"
#include "platform/text/utf.h"

using namespace zel::file;

namespace {
// Creates and removes folders by mapping Windows paths to host paths and translating errno into
// Windows error codes. CreateDirectoryW and RemoveDirectoryW make one host change each and report
// through the last error, while SHCreateDirectoryExW walks down from the drive root and returns
// the same code it leaves as last error.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The tests run left to right and stop at the terminator, so "" and "C" are never read past their
// end. "C:\x" passes, "C:x" does not.
bool IsFullPath(LPCWSTR path) {
  return path[0] != 0 && path[1] == u':' && IsSeparator(path[2]);
}
}  // namespace

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  MappedPath path;
  if (const DWORD error = MapPath(pathName, &path); error != ERROR_SUCCESS) return Fail(error);
  if (mkdir(path.host.c_str(), 0777) == 0) return TRUE;
  // A missing name here can only be a parent, since the last component is the one being created.
  if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
  return Fail(ErrorFromErrno(errno, path.host, ExistsMeans::AlreadyExists));
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  MappedPath path;
  if (const DWORD error = MapPath(pathName, &path); error != ERROR_SUCCESS) return Fail(error);
  if (path.windows.components.empty()) return Fail(ERROR_ACCESS_DENIED);  // a drive root stays
  struct stat st;
  // lstat does not follow a symbolic link, so a link to a folder is refused with ERROR_DIRECTORY
  // instead of reaching rmdir.
  if (lstat(path.host.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno, path.host));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // Open handles are matched by device and inode, so this must come after lstat and before the
  // folder is removed.
  if (const DWORD error = CheckDeleteAllowed({st.st_dev, st.st_ino}); error != ERROR_SUCCESS) return Fail(error);
  if (rmdir(path.host.c_str()) != 0) return Fail(ErrorFromErrno(errno, path.host));
  return TRUE;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
  auto finish = [](DWORD error) {
    SetLastError(error);
    return static_cast<int>(error);
  };
  if (path == nullptr || !IsFullPath(path)) return finish(ERROR_BAD_PATHNAME);
  // One layout serves the whole walk, so every level is mapped by the same rules.
  auto layout = CurrentLayout();
  WindowsPath full;
  if (const DWORD error = ParseWindowsPath(std::u16string_view(path, zel::text::WideLength(path)),
                                           layout->currentDirectory, &full);
      error != ERROR_SUCCESS)
    return finish(error);
  full.trailingSeparator = false;
  WindowsPath level = full;
  level.components.clear();
  // For C:\a\b with only a present, the first pass finds a and continues, and the second creates
  // b.
  for (size_t i = 0; i < full.components.size(); ++i) {
    level.components.push_back(full.components[i]);
    const bool last = i + 1 == full.components.size();
    std::string host;
    if (const DWORD error = MapPath(*layout, level, &host); error != ERROR_SUCCESS) return finish(error);
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return finish(last ? ERROR_FILE_EXISTS : ERROR_PATH_NOT_FOUND);
      if (last) return finish(ERROR_ALREADY_EXISTS);
      continue;
    }
    // EEXIST is accepted because another process may create the folder between stat and mkdir.
    if (mkdir(host.c_str(), 0777) != 0 && errno != EEXIST)
      return finish(ErrorFromErrno(errno, host, ExistsMeans::AlreadyExists));
  }
  // A bare drive root has no components, so the loop never runs and the root counts as already
  // existing.
  return finish(full.components.empty() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}
