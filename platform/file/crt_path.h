// The CRT's path calls on wide text: _wfullpath (which, unlike GetFullPathNameW, lets the last
// name be a wildcard pattern) and _wsplitpath.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"
#include "platform/text/crt_codes.h"

inline constexpr size_t _MAX_DRIVE = 3;
inline constexpr size_t _MAX_DIR = 256;
inline constexpr size_t _MAX_FNAME = 256;
inline constexpr size_t _MAX_EXT = 256;

// The full path of relPath into absPath (maxLength characters with the NUL); NULL when the
// path is NULL, bad or does not fit (absPath is then emptied when given). A NULL absPath gets a
// new buffer the caller frees with free().
WCHAR* _wfullpath(WCHAR* absPath, const WCHAR* relPath, size_t maxLength);

// Drive ("C:"), folder (up to and with the last separator), name, and extension (from the
// last "." of the name); any out buffer may be NULL with a size of 0. EINVAL for a NULL path
// or a NULL buffer with a size, ERANGE when a part does not fit; on failure every buffer
// given is emptied.
errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* fname,
                      size_t fnameSize, WCHAR* ext, size_t extSize);
// _wsplitpath_s with buffers of _MAX_DRIVE, _MAX_DIR, _MAX_FNAME and _MAX_EXT characters.
void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);
