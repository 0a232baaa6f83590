// zelcfg's local files: the library works with Windows paths, so a host file the user names is
// given as a Windows path, its folder shown for the command's length when no drive shows it.
#pragma once

#include <string>

#include "platform/base/win_types.h"

namespace zelcfg {

class HostFilePath {
 public:
  // mountFolder: the Windows folder ("C:\zelcfg-in") that shows the file's host folder if
  // no drive does; each object needs its own.
  explicit HostFilePath(std::u16string mountFolder) : m_mountFolder(std::move(mountFolder)) {}
  ~HostFilePath();
  HostFilePath(const HostFilePath&) = delete;
  HostFilePath& operator=(const HostFilePath&) = delete;

  // The Windows path of a host file (need not exist) in an existing folder. False with
  // *error (a sentence) otherwise.
  bool Resolve(const std::string& file, WString* windowsPath, std::string* error);

 private:
  std::u16string m_mountFolder;
  bool m_mounted = false;
};

}  // namespace zelcfg
