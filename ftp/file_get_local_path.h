// Where a fetched remote item lands locally: the checks that keep a device's name one plain
// file name inside the chosen folder, and the look-up of a local item of that name.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

// A remote display name that may become the last component of a local path: one that
// IsSafeRemoteName accepts and that holds no ":" (a drive or stream).
BOOL IsSafeLocalName(std::u16string_view displayName);

// folder (with or without a trailing "\") followed by name; FALSE (out unchanged) when the
// name is not IsSafeLocalName or the path would not fit MAX_PATH.
BOOL MakeLocalItemPath(std::u16string_view folder, std::u16string_view name, WString* pOut);

// FindLocalFile: TRUE when folder holds a file or folder whose name equals name ignoring
// case; *pfIsFolder tells which, when asked.
BOOL FindLocalFile(std::u16string_view folder, std::u16string_view name, BOOL* pfIsFolder = nullptr);
