// GetOpenFileNameW: the open-file dialog as a model the current presenter answers, with the
// dialog's own checks (file must exist, default extension, buffer sizes) and its error codes.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
// The longest filter list the dialog reads, terminators included.
inline constexpr size_t OFN_MAX_FILTER_CHARS = 32768;
// How often the dialog asks again after a name of a file that does not exist.
inline constexpr int OFN_MAX_ATTEMPTS = 8;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of name and pattern, each NUL-terminated, ended by an empty string
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;  // in: the initial name; out: the chosen path
  DWORD nMaxFile;    // characters of lpstrFile, terminator included
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

// TRUE with the path in lpstrFile (and its name in lpstrFileTitle when given). FALSE when the
// user cancels (CommDlgExtendedError 0) or on an error: CDERR_STRUCTSIZE, CDERR_INITIALIZATION
// (no buffer, a filter list that does not end), FNERR_BUFFERTOOSMALL (lpstrFile[0] then holds
// the characters needed). A name without extension gets lpstrDefExt; with OFN_FILEMUSTEXIST
// a missing file is refused and the dialog asks again.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
// The error of the calling thread's last dialog; 0 after success or a cancel.
DWORD CommDlgExtendedError();
