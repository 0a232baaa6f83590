// Listing a folder with a wildcard pattern: "*" matches any run of characters, "?" one, both
// ignoring case; "name.*" also matches "name" (so "*.*" matches everything). Entries come in
// upper-cased name order, "." and ".." first in folders other than a drive root.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND
// when the folder is missing, ERROR_NOT_ENOUGH_MEMORY past 100000 matches.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);  // ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE find);

namespace zel::file {
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name);
}
