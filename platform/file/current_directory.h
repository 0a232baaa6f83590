// The process's current directory (a Windows path kept by the folder layout; the host's
// working directory is not changed) and full path names.
#pragma once

#include "platform/base/win_types.h"

// The length, or the size needed with the NUL when the buffer is too small.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when missing, ERROR_DIRECTORY for a file.
BOOL SetCurrentDirectoryW(LPCWSTR pathName);
// Resolves against the current directory without looking at the file system; filePart
// points at the last name (NULL when the result ends in a backslash). Returns as
// GetCurrentDirectoryW, 0 with the error set for a bad path.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
