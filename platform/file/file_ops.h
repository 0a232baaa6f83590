// Deleting, copying and moving files by path. A file open without FILE_SHARE_DELETE cannot
// be deleted, moved or replaced (ERROR_SHARING_VIOLATION); a read-only one cannot be deleted
// or replaced (ERROR_ACCESS_DENIED).
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"

BOOL DeleteFileW(LPCWSTR fileName);  // a folder is ERROR_ACCESS_DENIED
// Copies contents, attributes and the last-write time; ERROR_FILE_EXISTS when failIfExists
// and the target is there.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// Files move across host file systems too; folders only within one.
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
// ERROR_ALREADY_EXISTS for an existing target without MOVEFILE_REPLACE_EXISTING. Changing only
// the case of a name renames it.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
