// ShellExecuteExW: opening a file or a URL ("mailto:") with a verb or the default verb. Nothing
// is opened here: the request is recorded as a shell action and answered as the shell answers.
#pragma once

#include "platform/base/win_types.h"
#include "platform/shell/find_executable.h"  // SE_ERR_NOASSOC

inline constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
inline constexpr ULONG SEE_MASK_INVOKEIDLIST = 0x0000000C;
inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_DOENVSUBST = 0x00000200;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;  // NULL: the default verb
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;  // out: above 32 on success, else an SE_ERR_ code
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;  // out: always NULL, no program is started
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// A file that exists opens; a URL opens when HKEY_CLASSES_ROOT has a key of its scheme.
// TRUE when opened; FALSE with ERROR_INVALID_PARAMETER (bad block), ERROR_FILE_NOT_FOUND (no
// such file) or ERROR_NO_ASSOCIATION (a URL scheme without handler).
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
