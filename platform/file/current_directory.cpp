// Current directory and full path names.
#include "platform/file/current_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/host_error.h"
#include "platform/file/path_map.h"
#include "platform/file/string_out.h"
#include "platform/text/utf.h"

using namespace zel::file;

// Reports, changes and resolves against a current directory that the folder layout holds as a
// parsed Windows path. SetCurrentDirectoryW uses the mapped host path only to check for a
// directory, then stores the Windows form, which GetFullPathNameW takes as its base.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  return CopyOut(CurrentLayout()->currentDirectory.Format(), buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
  MappedPath path;
  if (const DWORD error = MapPath(pathName, &path); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  struct stat st;
  if (stat(path.host.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno, path.host));
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // Stored only after the checks, so a failed call leaves the current directory as it was.
  SetCurrentDirectoryPath(path.windows);
  return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowsPath full;
  if (const DWORD error = ParseWindowsPath(std::u16string_view(fileName, zel::text::WideLength(fileName)),
                                           CurrentLayout()->currentDirectory, &full);
      error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  const std::u16string text = full.Format();
  const DWORD result = CopyOut(text, buffer, bufferLength);
  // The result equals the text's length only when the text was copied; otherwise filePart is left
  // unwritten. For "C:\dir\a.txt", 12 characters less the 5 of the last name point it at offset 7.
  if (filePart && result == text.size())
    *filePart = full.trailingSeparator || full.components.empty() ? nullptr
                                                                 : buffer + text.size() - full.components.back().size();
  return result;
}
