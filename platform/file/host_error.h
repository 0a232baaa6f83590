// Win32 error codes for the errno values of host file-system calls.
#pragma once

#include <string>

#include "platform/base/win_types.h"

namespace zel::file {

// What EEXIST means depends on the call: a file that is there (80) or a directory (183).
enum class ExistsMeans { FileExists, AlreadyExists };

// ENOENT becomes ERROR_FILE_NOT_FOUND when the folder of hostPath exists and
// ERROR_PATH_NOT_FOUND when it does not, as the original tells the two apart.
DWORD ErrorFromErrno(int err, const std::string& hostPath, ExistsMeans exists = ExistsMeans::FileExists);

}  // namespace zel::file
