// Host stat results as Win32 file information, and the attribute bits kept beside them.
#include "platform/file/file_info.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "platform/base/win_error.h"
#include "platform/file/file_types.h"
#include "platform/file/host_error.h"
#include "platform/kernel/file_time_value.h"

namespace zel::file {

namespace {

// Translates between host file metadata and Win32 attributes, times and sizes. Both queries run
// statx, read the four-byte extended attribute if there is one, and pass the two to Fill, which
// merges them through Attributes. StoreHostAttributes works the other way, splitting a request
// between permission bits and the extended attribute. A file's read-only bit comes from its mode
// at each query, so a stored copy of that bit could not disagree with it.
constexpr const char* kAttributeName = "user.veltrix.attributes";
// Only bits without a host counterpart belong here. Directory comes from the mode, and read-only
// is added separately for folders.
constexpr DWORD kStoredBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr long long kUnitsPerSecond = 10'000'000;

// The length comes straight from getxattr, so -1 for a missing attribute fails the size test as
// well, and *stored is then left alone.
bool DecodeStored(const BYTE* bytes, ssize_t n, DWORD* stored) {
  if (n != 4) return false;  // anything else was not written by us
  *stored = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
            (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
  return true;
}

int SetStored(const std::string& hostPath, DWORD stored) {
  const BYTE bytes[4] = {static_cast<BYTE>(stored), static_cast<BYTE>(stored >> 8), static_cast<BYTE>(stored >> 16),
                         static_cast<BYTE>(stored >> 24)};
  return setxattr(hostPath.c_str(), kAttributeName, bytes, sizeof bytes, 0);
}

// New files carry the archive bit, as on the original; folders carry nothing.
DWORD Attributes(const struct statx& st, bool hasStored, DWORD stored) {
  const bool directory = S_ISDIR(st.stx_mode);
  // A stored value of 0 differs from none at all: the file then shows NORMAL, while one without
  // the attribute shows ARCHIVE. The mask keeps unexpected stored bits out of the result.
  DWORD attributes = hasStored ? stored & (kStoredBits | FILE_ATTRIBUTE_READONLY) : (directory ? 0 : FILE_ATTRIBUTE_ARCHIVE);
  if (directory) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    // For files the owner's write bit decides alone. A stored 0x22 on a file with mode 0444
    // becomes 0x23.
    attributes &= ~FILE_ATTRIBUTE_READONLY;
    if (!(st.stx_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  }
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

FILETIME FromStatx(const statx_timestamp& t) {
  return FileTimeFromTimespec(timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)});
}

void Fill(const struct statx& st, bool hasStored, DWORD stored, HostFileInfo* info) {
  info->attributes = Attributes(st, hasStored, stored);
  info->isDirectory = S_ISDIR(st.stx_mode);
  info->size = info->isDirectory ? 0 : st.stx_size;
  info->lastAccess = FromStatx(st.stx_atime);
  info->lastWrite = FromStatx(st.stx_mtime);
  // Hosts without a birth time give the change time, the nearest thing they keep.
  info->creation = FromStatx((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
  info->device = makedev(st.stx_dev_major, st.stx_dev_minor);
  info->inode = st.stx_ino;
}

}  // namespace

FILETIME FileTimeFromTimespec(const timespec& t) {
  // FILETIME counts 100 ns units, so 1 s and 500 ns after the Unix epoch adds 10,000,005 units.
  // Times before the FILETIME epoch become 0 instead of wrapping to huge values.
  const long long units = static_cast<long long>(t.tv_sec) * kUnitsPerSecond + t.tv_nsec / 100 +
                          static_cast<long long>(kernel::kUnixEpochAsFileTime);
  return kernel::ToFileTime(units < 0 ? 0 : static_cast<ULONGLONG>(units));
}

timespec TimespecFromFileTime(const FILETIME& ft) {
  const long long sinceUnix = static_cast<long long>(kernel::FileTimeValue(ft)) -
                              static_cast<long long>(kernel::kUnixEpochAsFileTime);
  long long seconds = sinceUnix / kUnitsPerSecond;
  long long rest = sinceUnix % kUnitsPerSecond;
  // C++ division truncates towards zero, but tv_nsec must not be negative. One unit before the
  // Unix epoch gives 0 and -1, which becomes -1 s and 999,999,900 ns.
  if (rest < 0) {
    rest += kUnitsPerSecond;
    --seconds;
  }
  return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

DWORD QueryHostFile(const std::string& hostPath, HostFileInfo* info) {
  struct statx st;
  if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return ErrorFromErrno(errno, hostPath);
  DWORD stored = 0;
  const bool hasStored = ReadStoredAttributes(hostPath, &stored);
  Fill(st, hasStored, stored, info);
  return ERROR_SUCCESS;
}

DWORD QueryHostFile(int fd, HostFileInfo* info) {
  struct statx st;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return ErrorFromErrno(errno, "");
  BYTE bytes[4];
  DWORD stored = 0;
  // The call that fills the buffer is itself an argument, so it has finished before DecodeStored
  // reads the bytes.
  const bool hasStored = DecodeStored(bytes, fgetxattr(fd, kAttributeName, bytes, sizeof bytes), &stored);
  Fill(st, hasStored, stored, info);
  return ERROR_SUCCESS;
}

bool ReadStoredAttributes(const std::string& hostPath, DWORD* stored) {
  BYTE bytes[4];
  return DecodeStored(bytes, getxattr(hostPath.c_str(), kAttributeName, bytes, sizeof bytes), stored);
}

void WriteStoredAttributes(const std::string& hostPath, DWORD stored) { SetStored(hostPath, stored); }

DWORD StoreHostAttributes(const std::string& hostPath, DWORD attributes) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return ErrorFromErrno(errno, hostPath);
  const bool directory = S_ISDIR(st.st_mode);
  // NORMAL means "no attributes" only when it stands alone. Next to other bits it drops out at the
  // mask below.
  if (attributes == FILE_ATTRIBUTE_NORMAL) attributes = 0;
  if (!directory) {
    // Read-only removes write permission for everyone, but clearing it gives it back to the owner
    // alone: 0664 becomes 0444, then 0644.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                               : st.st_mode | S_IWUSR;
    if (mode != st.st_mode && chmod(hostPath.c_str(), mode & 07777) != 0) return ErrorFromErrno(errno, hostPath);
  }
  // A folder's mode is not changed, so its read-only bit has to be stored.
  const DWORD stored = attributes & (kStoredBits | (directory ? FILE_ATTRIBUTE_READONLY : 0));
  // Zero is written too. Otherwise a file whose archive bit was cleared would show it again by
  // default.
  if (SetStored(hostPath, stored) == 0) return ERROR_SUCCESS;
  if (errno != ENOTSUP) return ErrorFromErrno(errno, hostPath);
  // Without extended attributes only what the host shows by itself can be had.
  return (stored & ~FILE_ATTRIBUTE_ARCHIVE) == 0 ? ERROR_SUCCESS : ERROR_NOT_SUPPORTED;
}

}  // namespace zel::file
