// The volume's free space through statvfs on the folder's host directory.
#include "platform/file/disk_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/host_error.h"
#include "platform/file/path_map.h"

using namespace zel::file;

// Maps the folder to its host directory, checks that it is one, and turns the block counts of
// statvfs into bytes. Each failure sets the last error and returns before any output is written,
// so the caller's values change only on success.
BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes) {
  MappedPath path;
  if (const DWORD error = MapPath(directoryName, &path); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  struct stat st;
  if (stat(path.host.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, path.host));
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  struct statvfs vfs;
  if (statvfs(path.host.c_str(), &vfs) != 0) {
    SetLastError(ErrorFromErrno(errno, path.host));
    return FALSE;
  }
  // Block counts are in units of f_frsize; f_bsize stands in when that is zero. With a unit of
  // 4096 and 1000 free blocks, the result is 4,096,000 bytes.
  const ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = unit * vfs.f_bavail;
  if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = unit * vfs.f_blocks;
  if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = unit * vfs.f_bfree;
  return TRUE;
}
