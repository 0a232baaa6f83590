// What the file calls report about a host file: Win32 attributes, FILETIMEs and size.
// Attributes the host has no bit for (hidden, system, archive, ...) are kept in an extended
// attribute of the file; read-only is the owner's write permission (a folder's is kept too).
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "platform/base/win_types.h"

namespace zel::file {

struct HostFileInfo {
  DWORD attributes = 0;
  FILETIME creation{};
  FILETIME lastAccess{};
  FILETIME lastWrite{};
  ULONGLONG size = 0;
  bool isDirectory = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Follows symbolic links, as opening would.
DWORD QueryHostFile(const std::string& hostPath, HostFileInfo* info);
DWORD QueryHostFile(int fd, HostFileInfo* info);

// Sets what SetFileAttributesW can set; ERROR_NOT_SUPPORTED when the host file system
// cannot keep a requested hidden/system/... bit.
DWORD StoreHostAttributes(const std::string& hostPath, DWORD attributes);
// The extended attribute as it is (for copying); false when the file has none.
bool ReadStoredAttributes(const std::string& hostPath, DWORD* stored);
void WriteStoredAttributes(const std::string& hostPath, DWORD stored);

FILETIME FileTimeFromTimespec(const timespec& t);
timespec TimespecFromFileTime(const FILETIME& ft);

}  // namespace zel::file
