// File attributes and existence checks by path.
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"

DWORD GetFileAttributesW(LPCWSTR fileName);  // INVALID_FILE_ATTRIBUTES with the error set
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// Read-only, hidden, system, archive, temporary, offline and not-indexed can be set;
// FILE_ATTRIBUTE_NORMAL clears them all. Other bits are ignored.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

BOOL PathFileExistsW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY (not TRUE) for a folder, FALSE otherwise.
BOOL PathIsDirectoryW(LPCWSTR path);
