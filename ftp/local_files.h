// Tests, sizes and listings of local files and folders for the file browser's sends and
// fetches, and the stored folder of the last local copy.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

// TRUE for a real folder: the shell shows it as a folder and it is a directory (an archive the
// shell shows as a folder is not). *pfHasSubfolders (when given) tells whether the shell
// reports subfolders; it is cleared when the result is FALSE.
BOOL IsFolderPath(LPCWSTR pszPath, BOOL* pfHasSubfolders);
// Bytes of the file, 0 when it cannot be opened for reading.
ULONGLONG GetLocalFileSize(LPCWSTR pszPath);
// Bytes of all files below the folder, recursively; entries named "." and ".." are skipped by
// name wherever they come; 0 when the folder cannot be searched.
ULONGLONG GetFolderSize(LPCWSTR pszFolder);
// The size FindFirstFileW reports for the path; FALSE for a NULL argument or when not found.
BOOL GetFindFileSize(LPCWSTR pszPath, ULONGLONG* pullSize);
// Appends the full path of every entry of the folder except "." and ".."; subfolders are
// entered too when fRecursive. Every file (never a folder) adds one to *pnFileCount (when given).
void ListFolderFiles(LPCWSTR pszFolder, std::vector<WString>& arrPaths, BOOL fRecursive, UINT* pnFileCount);
// The same listing, made with BtFileFindW.
void ListFolderEntries(LPCWSTR pszFolder, std::vector<WString>& lstPaths, BOOL fRecursive, UINT* pnFileCount);
// The default value of HKCU "Software\Veltrix\BTConfig\BTNCopy" (REG_SZ, up to 260
// characters); empty when missing, of another type or too long.
WString GetBtnCopyPath();
