// Attribute queries and changes by path.
#include "platform/file/file_attributes.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_info.h"
#include "platform/file/path_map.h"

using namespace zel::file;

namespace {
// Answers attribute questions about a path by mapping it to the host and reading the host file's
// information in one place. The two existence checks build on GetFileAttributesW, so they also
// leave its error as last error when the path cannot be queried. Setting attributes takes the same
// mapping step and then stores them on the host file.
DWORD Query(LPCWSTR fileName, HostFileInfo* info) {
  MappedPath path;
  if (const DWORD error = MapPath(fileName, &path); error != ERROR_SUCCESS) return error;
  return QueryHostFile(path.host, info);
}
}  // namespace

DWORD GetFileAttributesW(LPCWSTR fileName) {
  HostFileInfo info;
  if (const DWORD error = Query(fileName, &info); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.attributes;
}

// The level and pointer are checked before the path, and the structure is filled only after the
// query succeeds, so a failed call leaves it untouched.
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HostFileInfo info;
  if (const DWORD error = Query(fileName, &info); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  data->dwFileAttributes = info.attributes;
  data->ftCreationTime = info.creation;
  data->ftLastAccessTime = info.lastAccess;
  data->ftLastWriteTime = info.lastWrite;
  // The 64-bit size is split in two: 0x100000005 gives 1 here and 5 in the low half.
  data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(info.size);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  MappedPath path;
  DWORD error = MapPath(fileName, &path);
  // Storing is skipped when mapping failed, so the mapping error is the one reported.
  if (error == ERROR_SUCCESS) error = StoreHostAttributes(path.host, attributes);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

BOOL PathIsDirectoryW(LPCWSTR path) {
  const DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has to be ruled out first, because its set bits would include the
  // directory bit.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
             ? static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY)
             : FALSE;
}
