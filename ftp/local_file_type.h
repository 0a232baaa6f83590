// What the shell shows for a local file (type name, icon) and the program associated with it.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT IDS_FILE_FOLDER_TYPE = 11272;  // "File Folder"
inline constexpr UINT IDS_FILE_TYPE_SUFFIX = 11115;  // " File", after the upper-case extension

// A folder: IDS_FILE_FOLDER_TYPE. A file: the shell's type name of its extension (the text
// from the first "." of the name); when the shell has none, the extension without its "."
// in upper case followed by IDS_FILE_TYPE_SUFFIX ("TXT File"), or without an extension that
// suffix without its leading blanks.
WString GetFileTypeName(LPCWSTR pszFileName, BOOL fIsFolder);
// The shell icon of the name's extension (small when fSmall); NULL when the name has no "."
// and fRequireExtension. The caller destroys the icon.
HICON GetFileTypeIcon(LPCWSTR pszFileName, BOOL fSmall, BOOL fRequireExtension);
// The program associated with the file (FindExecutableW), with a folder part that carries a
// second drive ("C:\x\D:\y\") cut back to that drive and anything after the first blank of the
// extension dropped. FALSE (strProgram emptied) when there is no association.
BOOL FindAssociatedProgram(LPCWSTR pszFile, LPCWSTR pszFolder, WString& strProgram);
