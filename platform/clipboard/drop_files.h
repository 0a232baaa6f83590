// File drops (CF_HDROP): a DROPFILES header followed by the paths, each NUL-terminated, ended
// by an empty one. DragQueryFileW reads them back, checking the block against its size.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/window/messages.h"

struct HDROP__;
using HDROP = HDROP__*;

struct DROPFILES {
  DWORD pFiles;  // offset of the file list from the start of the block
  POINT pt;
  BOOL fNC;
  BOOL fWide;  // the paths are UTF-16, else ANSI
};
static_assert(sizeof(DROPFILES) == 20);

// Files a drop lists at most; a longer list is malformed.
inline constexpr UINT DROP_MAX_FILES = 65536;

// iFile 0xFFFFFFFF: the number of files. Otherwise the length of file iFile without its
// terminator when file is NULL, else the characters copied (at most cch - 1, terminated).
// 0 with ERROR_INVALID_DATA for a block that does not hold a well-formed list (an offset
// outside the block, a list that runs past its end, too many files), ERROR_INVALID_HANDLE
// for a handle that is no block, ERROR_INVALID_PARAMETER for an index past the list.
UINT DragQueryFileW(HDROP drop, UINT iFile, LPWSTR file, UINT cch);

namespace zel::clipboard {

// The block of a drop of these paths (wide).
std::vector<BYTE> DropFilesBlock(const std::vector<std::u16string>& files);

}  // namespace zel::clipboard
