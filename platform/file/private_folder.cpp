// Private folders: mkdir with owner-only access, and an existing folder checked with lstat so
// that a link or another user's folder planted in its place is refused.
#include "platform/file/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/win_error.h"
#include "platform/file/host_error.h"
#include "platform/file/path_map.h"

namespace zel::file {

DWORD CreatePrivateFolder(LPCWSTR path) {
  MappedPath mapped;
  if (const DWORD error = MapPath(path, &mapped); error != ERROR_SUCCESS) return error;
  if (mkdir(mapped.host.c_str(), 0700) != 0 && errno != EEXIST) {
    if (errno == ENOENT || errno == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(errno, mapped.host, ExistsMeans::AlreadyExists);
  }
  struct stat st;
  if (lstat(mapped.host.c_str(), &st) != 0) return ErrorFromErrno(errno, mapped.host);
  if (S_ISLNK(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (!S_ISDIR(st.st_mode)) return ERROR_ALREADY_EXISTS;
  if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

}  // namespace zel::file
