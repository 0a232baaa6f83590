// FindExecutableW: the program the file classes under HKEY_CLASSES_ROOT associate with a file
// (its extension's class, that class's "shell\open\command").
#pragma once

#include "platform/base/win_types.h"

inline constexpr INT_PTR SE_ERR_NOASSOC = 31;
// What FindExecutableW answers when it found a program.
inline constexpr INT_PTR FIND_EXECUTABLE_FOUND = 42;

// result (MAX_PATH characters) gets the program's path: the command's first word, or its
// quoted first part; a program file (".exe", ".com") is its own program. Returns
// FIND_EXECUTABLE_FOUND, SE_ERR_FNF for a file that does not exist (relative names are
// looked for in directory when given), SE_ERR_NOASSOC without an association, and
// SE_ERR_OOM (8) when the path does not fit; result is emptied then.
HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR directory, LPWSTR result);
