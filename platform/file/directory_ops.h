// Creating and removing folders by path.
#pragma once

#include "platform/base/win_types.h"

// ERROR_ALREADY_EXISTS when it is there, ERROR_PATH_NOT_FOUND when its parent is not.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryW(LPCWSTR pathName);
// Creates every missing folder of a full path. Returns (and leaves as last error)
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the folder was there, ERROR_FILE_EXISTS when a
// file is, ERROR_BAD_PATHNAME for a relative path.
int SHCreateDirectoryExW(HWND hwnd, LPCWSTR path, const SECURITY_ATTRIBUTES* security);
