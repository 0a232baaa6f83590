// A shell link (shortcut) object as the system makes one: target, arguments, description,
// icon and working folder, saved through its file interface. The file is this layer's own
// text form ("ZelShellLink" then one "Name=value" line each, UTF-8); nothing here reads it back.
#pragma once

#include <string>

#include "platform/base/win_types.h"

namespace zel::shell {

class ShellLink {
 public:
  // IShellLinkW. E_INVALIDARG for a null text or one longer than MAX_PATH (INFOTIPSIZE for the
  // description and arguments).
  HRESULT SetPath(LPCWSTR path);
  HRESULT SetArguments(LPCWSTR arguments);
  HRESULT SetDescription(LPCWSTR description);
  HRESULT SetIconLocation(LPCWSTR iconPath, int index);
  HRESULT SetWorkingDirectory(LPCWSTR folder);
  // IPersistFile::Save: written beside the file and renamed over it when whole; trailing
  // blanks and dots of the name are dropped, as the file system does. The folder must exist
  // (HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)); E_FAIL without a target.
  HRESULT Save(LPCWSTR fileName, BOOL remember);

  const std::u16string& Path() const { return m_path; }
  const std::u16string& Arguments() const { return m_arguments; }

 private:
  std::u16string m_path, m_arguments, m_description, m_iconPath, m_workingDirectory;
  int m_iconIndex = 0;
};

}  // namespace zel::shell
