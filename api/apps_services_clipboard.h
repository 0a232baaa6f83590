// Whether the clipboard holds a file list of pictures only (what the file browser may send
// as images).
#pragma once

#include <vector>

#include "platform/base/win_types.h"

// Files a list may hold; a longer list counts as no list of pictures (each file is looked up
// in the list and loaded, so the check stays short).
inline constexpr UINT APPS_CLIPBOARD_MAX_FILES = 1024;

// True when the clipboard's data object gives a file drop whose every file (a path shorter
// than MAX_PATH) is a picture the image decoders load; then the paths are appended to
// pFiles when given. False, appending nothing, for no list, an empty or malformed one, or
// at the first file that is not a picture.
BOOL ZELAPPS_IsClipboardImageFiles(std::vector<WString>* pFiles);
