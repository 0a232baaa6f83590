// Mapping between Windows paths and host paths at the file-system boundary.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/file/folder_layout.h"

namespace zel::file {

// "C:\x\y" becomes <root of C>/x/y; a relative path resolves against the current
// directory. Names that exist on the host in another case are found, as the original's
// file system ignores case. Errors as ParseWindowsPath, ERROR_PATH_NOT_FOUND for an unmapped
// drive.
DWORD ToHostPath(std::u16string_view windowsPath, std::string* hostPath);
// The Windows path of a host path under a drive root or mounted folder; nullopt otherwise,
// or when a host name cannot be a Windows name.
std::optional<std::u16string> ToWindowsPath(std::string_view hostPath);

// A path as the file calls use it: parsed, and its host form.
struct MappedPath {
  WindowsPath windows;
  std::string host;
};
// NULL is ERROR_INVALID_PARAMETER.
DWORD MapPath(LPCWSTR windowsPath, MappedPath* out);
DWORD MapPath(const Layout& layout, const WindowsPath& windowsPath, std::string* hostPath);
std::optional<std::u16string> ToWindowsPath(const Layout& layout, std::string_view hostPath);

// mkdir -p; ERROR_SUCCESS when the directory exists afterwards.
DWORD MakeHostDirectories(const std::string& hostDir);

}  // namespace zel::file
