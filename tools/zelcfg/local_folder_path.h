// zelcfg's local folders: the library works with Windows paths, so a host folder the user
// names is given as the Windows path that shows it, shown for the command's length when no
// drive or known folder shows it yet.
#pragma once

#include <string>

#include "platform/base/win_types.h"

namespace zelcfg {

class LocalFolderPath {
 public:
  LocalFolderPath() = default;
  ~LocalFolderPath();  // removes the folder shown for this object, if any
  LocalFolderPath(const LocalFolderPath&) = delete;
  LocalFolderPath& operator=(const LocalFolderPath&) = delete;

  // The Windows path of an existing host folder (relative or absolute; a Windows path as it
  // is). False with *error (a sentence) otherwise.
  bool Resolve(const std::string& folder, WString* windowsPath, std::string* error);

 private:
  WString m_mounted;
};

}  // namespace zelcfg
