// GetDiskFreeSpaceExW: the free and total bytes of the volume that holds a folder.
#pragma once

#include "platform/base/win_types.h"

// Any of the three outputs may be NULL. The folder must exist (ERROR_PATH_NOT_FOUND, or
// ERROR_DIRECTORY for a file). Free bytes for the caller are those an unprivileged user may use.
BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes);
