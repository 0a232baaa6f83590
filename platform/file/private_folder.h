// A folder only its user may enter, for files that must not be read, replaced or linked by
// others (temporary copies in a temporary folder that other users share).
#pragma once

#include "platform/base/win_types.h"

namespace zel::file {

// Creates the folder for the calling user alone, or accepts one that is already there when it
// is a real folder (not a link) of this user that no one else may open. ERROR_SUCCESS;
// ERROR_ACCESS_DENIED for a folder that is not private (a file is ERROR_ALREADY_EXISTS);
// ERROR_PATH_NOT_FOUND when the parent is missing.
DWORD CreatePrivateFolder(LPCWSTR path);

}  // namespace zel::file
