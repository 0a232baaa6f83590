// The package's setup library stand-in (zelsetup.dll): its directory operation, of which the
// configuration object uses operation 3 (empty a folder). Calls are recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_SETUP_LIBRARY_NAME[] = u"zelsetup.dll";
inline constexpr char ZEL_SETUP_DIRECTORY_OP_EXPORT[] = "ZELSETUP_DirectoryOp";
// Deletes everything inside the folder pszPath; the folder itself stays.
inline constexpr DWORD ZELSETUP_DIROP_EMPTY_FOLDER = 3;

// Paths are ANSI Windows paths. 0, or a Win32 error (ERROR_INVALID_PARAMETER for an unknown
// operation or an empty path, ERROR_PATH_NOT_FOUND for a path that is no folder).
using PFN_ZELSETUP_DirectoryOp = DWORD (*)(DWORD dwOp, LPCSTR pszPath, LPCSTR pszSecondPath);

namespace zel::package {

struct SetupLibraryCall {
  DWORD op;
  std::string path;
  std::string secondPath;
  DWORD result;
};

void RegisterSetupLibrary();
void UnregisterSetupLibrary();
std::vector<SetupLibraryCall> SetupLibraryCalls();
void ClearSetupLibraryCalls();

}  // namespace zel::package
