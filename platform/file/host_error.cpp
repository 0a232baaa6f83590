// errno to Win32 error mapping.
#include "platform/file/host_error.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/base/win_error.h"

namespace zel::file {

namespace {
// Turns the errno of a host call into a Win32 code with a single switch. ENOENT alone needs
// another look at the host: FolderExists checks the parent directory to tell a missing file from a
// missing folder.
bool FolderExists(const std::string& hostPath) {
  std::string folder = hostPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.find_last_of('/');
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", the current directory.
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

DWORD ErrorFromErrno(int err, const std::string& hostPath, ExistsMeans exists) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      // The stat behind this can overwrite errno, so callers should rely on the returned code
      // afterwards.
      return FolderExists(hostPath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    // A file in the middle of the path, or a loop of links, means the folder part cannot be
    // reached.
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return exists == ExistsMeans::FileExists ? ERROR_FILE_EXISTS : ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EBUSY:
      return ERROR_BUSY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    // Any errno not listed ends up here, so a new case is needed only where callers must tell it
    // apart.
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace zel::file
