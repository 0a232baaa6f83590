// Path string helpers that work on MAX_PATH buffers without touching the file system.
#pragma once

#include "platform/base/win_types.h"

// Joins with one backslash and applies "." and ".." (never above the root); FALSE when the
// result would not fit in MAX_PATH characters.
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
// dest (MAX_PATH) = dir joined with file, or file alone when it is a full path; a rooted
// file ("\x") takes dir's drive. NULL (dest emptied) when both are NULL or it would not fit.
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
// Drops the last name and its backslash ("C:\a\b" -> "C:\a", "C:\a" -> "C:\"); TRUE when
// something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// The name after the last separator ("C:\a\b.txt" -> "b.txt"; a trailing backslash stays with it).
LPWSTR PathFindFileNameW(LPCWSTR path);
// The last '.' of the file name, or the terminating NUL when there is none.
LPWSTR PathFindExtensionW(LPCWSTR path);
// Adds a backslash unless there is one (or the path is empty); returns the terminating NUL,
// NULL when it would not fit in MAX_PATH.
LPWSTR PathAddBackslashW(LPWSTR path);
// Removes one trailing backslash except from a root ("C:\", "\"); returns the terminating
// NUL when it removed one, else the last character.
LPWSTR PathRemoveBackslashW(LPWSTR path);
