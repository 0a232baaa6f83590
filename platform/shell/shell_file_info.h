// SHGetFileInfoW: what the shell shows for a file: its attributes as a shell item, its type
// name (from the file classes under HKEY_CLASSES_ROOT) and its icon.
#pragma once

#include "platform/base/win_types.h"
#include "platform/shell/shell_folder.h"  // SFGAO_FOLDER, SFGAO_FILESYSTEM

inline constexpr UINT SHGFI_LARGEICON = 0x000;
inline constexpr UINT SHGFI_SMALLICON = 0x001;
inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x010;
inline constexpr UINT SHGFI_ICON = 0x100;
inline constexpr UINT SHGFI_DISPLAYNAME = 0x200;
inline constexpr UINT SHGFI_TYPENAME = 0x400;
inline constexpr UINT SHGFI_ATTRIBUTES = 0x800;

inline constexpr DWORD SFGAO_STREAM = 0x00400000;
inline constexpr DWORD SFGAO_FILESYSANCESTOR = 0x10000000;
inline constexpr DWORD SFGAO_HASSUBFOLDER = 0x80000000u;

struct SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
};

// Non-zero on success; 0 for a NULL path or record, a record size below sizeof(SHFILEINFOW),
// or (without SHGFI_USEFILEATTRIBUTES) a path that does not exist. With
// SHGFI_USEFILEATTRIBUTES the file system is not read: fileAttributes say what the path is.
// Attributes: a folder is SFGAO_FOLDER (SFGAO_HASSUBFOLDER when a folder is inside it); an
// archive the shell opens as a folder (".zip", ".cab") is SFGAO_FOLDER | SFGAO_STREAM. The type
// name of a file is the default value of its extension's class ("File folder" for a folder),
// empty when the extension has no class. An icon is a new handle the caller destroys.
DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD fileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags);
