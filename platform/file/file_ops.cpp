// DeleteFileW, CopyFileW and MoveFile(Ex)W over host calls, with the share checks of open handles.
#include "platform/file/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_info.h"
#include "platform/file/host_error.h"
#include "platform/file/path_map.h"
#include "platform/file/share_table.h"
#include "platform/text/utf.h"

using namespace zel::file;

namespace {

// Deletes, copies and moves host files once their Windows paths are mapped and the share table
// agrees. Delete and move ask CheckDeleteAllowed before they touch a name, while a copy holds
// share entries from OpenShared as it runs. The helpers return Win32 error codes, which the public
// calls turn into FALSE and a last error through Fail. A move is a rename where the host allows
// it, and otherwise CopyHostFile followed by unlink.
constexpr DWORD kKnownMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Device and inode name the file itself, so two paths to one file give the same identity.
FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }
// Folders never count as read-only here, so callers that must refuse them test for that
// separately.
bool IsReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

DWORD CopyContents(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno, "");
    if (n == 0) return ERROR_SUCCESS;
    // write may take only part of the block. If 40,000 of 65,536 bytes go out, the next round
    // sends the remaining 25,536.
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = write(to, buffer + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      // A write of 0 bytes makes no progress and would loop forever, so it ends the copy as a full
      // disk.
      if (w <= 0) return w < 0 ? ErrorFromErrno(errno, "") : ERROR_DISK_FULL;
      written += w;
    }
  }
}

// The copy itself, between mapped host paths.
DWORD CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ErrorFromErrno(errno, from);
  struct stat source;
  // A folder can be opened with O_RDONLY, so it has to be refused here.
  if (fstat(in, &source) != 0 || S_ISDIR(source.st_mode)) {
    close(in);
    return ERROR_ACCESS_DENIED;
  }
  // Held until the function returns. FILE_SHARE_WRITE is left out, so a handle open for writing
  // conflicts with the copy.
  std::unique_ptr<ShareOpen> reading;
  if (const DWORD error = OpenShared(IdentityOf(source), from, {.read = true}, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     false, &reading);
      error != ERROR_SUCCESS) {
    close(in);
    return error;
  }
  struct stat target;
  const bool existed = stat(to.c_str(), &target) == 0;
  DWORD error = ERROR_SUCCESS;
  // Tested first, so failIfExists reports ERROR_FILE_EXISTS even when the target is a folder or
  // read-only.
  if (existed && failIfExists) error = ERROR_FILE_EXISTS;
  else if (existed && (S_ISDIR(target.st_mode) || IsReadOnlyFile(target))) error = ERROR_ACCESS_DENIED;
  std::unique_ptr<ShareOpen> writing;
  // This must come before the open below, since O_TRUNC empties the target at once. A file copied
  // onto itself meets its own read entry here.
  if (error == ERROR_SUCCESS && existed)
    error = OpenShared(IdentityOf(target), to, {.write = true}, 0, false, &writing);
  int out = -1;
  if (error == ERROR_SUCCESS) {
    // O_EXCL makes the host refuse a target that appeared after the stat above.
    out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0666);
    if (out < 0) error = ErrorFromErrno(errno, to);
  }
  if (error == ERROR_SUCCESS) error = CopyContents(in, out);
  if (out >= 0) {
    // The times are set after the last write, which would otherwise move the modification time to
    // now.
    if (error == ERROR_SUCCESS) {
      const timespec times[2] = {source.st_atim, source.st_mtim};
      futimens(out, times);
    }
    close(out);
  }
  close(in);
  // An overwritten target is removed as well, because its old contents went with the truncation.
  // When the open itself failed, out is -1 and the target is left alone.
  if (error != ERROR_SUCCESS) {
    if (out >= 0) unlink(to.c_str());  // no half copies
    return error;
  }
  DWORD stored = 0;
  // The extended attribute goes on before the chmod, because setting a user attribute needs write
  // permission on the file.
  if (ReadStoredAttributes(from, &stored)) WriteStoredAttributes(to, stored);
  if (IsReadOnlyFile(source)) chmod(to.c_str(), source.st_mode & 07555);
  return ERROR_SUCCESS;
}

// The host target of a move: a target that names the source itself in another case keeps the
// case it was given.
std::string TargetName(const MappedPath& target, bool sameFile) {
  // Renaming readme.txt to README.TXT maps to the existing host name, which would make the rename
  // do nothing. The folder part is kept and the last component is taken as the caller spelled it.
  if (!sameFile || target.windows.components.empty()) return target.host;
  const size_t slash = target.host.find_last_of('/');
  return target.host.substr(0, slash + 1) + zel::text::Utf16ToUtf8(target.windows.components.back());
}

}  // namespace

BOOL DeleteFileW(LPCWSTR fileName) {
  MappedPath path;
  if (const DWORD error = MapPath(fileName, &path); error != ERROR_SUCCESS) return Fail(error);
  struct stat st;
  // lstat and unlink both act on a symbolic link itself, not on the file it points to.
  if (lstat(path.host.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno, path.host));
  // The host would let unlink remove a read-only file, since it looks at the folder's permissions,
  // so the Win32 rule is applied here.
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) return Fail(ERROR_ACCESS_DENIED);
  if (const DWORD error = CheckDeleteAllowed(IdentityOf(st)); error != ERROR_SUCCESS) return Fail(error);
  if (unlink(path.host.c_str()) != 0) return Fail(ErrorFromErrno(errno, path.host));
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  MappedPath from;
  MappedPath to;
  DWORD error = MapPath(existingFileName, &from);
  if (error == ERROR_SUCCESS) error = MapPath(newFileName, &to);
  if (error == ERROR_SUCCESS) error = CopyHostFile(from.host, to.host, failIfExists != FALSE);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  // Without MOVEFILE_REPLACE_EXISTING, a different file at the target makes the move fail.
  return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  if (newFileName == nullptr || (flags & ~kKnownMoveFlags)) return Fail(ERROR_INVALID_PARAMETER);
  MappedPath from;
  MappedPath to;
  if (const DWORD error = MapPath(existingFileName, &from); error != ERROR_SUCCESS) return Fail(error);
  if (const DWORD error = MapPath(newFileName, &to); error != ERROR_SUCCESS) return Fail(error);
  struct stat source;
  if (lstat(from.host.c_str(), &source) != 0) return Fail(ErrorFromErrno(errno, from.host));
  if (const DWORD error = CheckDeleteAllowed(IdentityOf(source)); error != ERROR_SUCCESS) return Fail(error);
  struct stat target;
  const bool targetExists = lstat(to.host.c_str(), &target) == 0;
  const bool sameFile = targetExists && IdentityOf(target) == IdentityOf(source);
  // A target that is the source itself skips these checks, so a change of case needs no replace
  // flag.
  if (targetExists && !sameFile) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(target.st_mode) || IsReadOnlyFile(target)) return Fail(ERROR_ACCESS_DENIED);
    if (const DWORD error = CheckDeleteAllowed(IdentityOf(target)); error != ERROR_SUCCESS) return Fail(error);
  }
  const std::string destination = TargetName(to, sameFile);
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) || sameFile;
  // Plain rename replaces a target silently. RENAME_NOREPLACE also catches one created since the
  // lstat above.
  int result = replace ? rename(from.host.c_str(), destination.c_str())
                       : renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
  // Some file systems reject the flag with EINVAL. The plain rename then relies on the earlier
  // lstat alone.
  if (result != 0 && !replace && errno == EINVAL) result = rename(from.host.c_str(), destination.c_str());
  if (result == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV) return Fail(ErrorFromErrno(errno, from.host));
  if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(source.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
  // Whether the target may be replaced is already settled, so failIfExists is false. The source is
  // unlinked only after a complete copy, so a failed copy leaves it in place.
  if (const DWORD error = CopyHostFile(from.host, destination, false); error != ERROR_SUCCESS) return Fail(error);
  if (unlink(from.host.c_str()) != 0) return Fail(ErrorFromErrno(errno, from.host));
  return TRUE;
}
