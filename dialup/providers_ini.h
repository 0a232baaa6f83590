// The older INI form of the provider table, "providers.ini" in the installation folder: one
// section per operator with "HomeNetworkNumber" (a number list) and "APN".
#pragma once

#include <string>

#include "platform/base/win_types.h"

inline constexpr char kProvidersIniFile[] = "providers.ini";
inline constexpr DWORD kProviderSectionNamesBytes = 8192;
inline constexpr DWORD kProviderValueChars = 1024;

class cProvidersSetting {
 public:
  enum Property { APN = 1 };

  // The path is the installation folder followed by "providers.ini"; a path that would
  // exceed MAX_PATH - 1 characters stays empty. iniPath replaces it (tests).
  cProvidersSetting();
  explicit cProvidersSetting(std::string iniPath);

  bool Initialize() const;  // whether the file exists
  // Remembers the first section whose "HomeNetworkNumber" lists the number.
  bool FindProvider(int nNetNumber);
  // The remembered section's "APN" for property APN; empty for any other property.
  std::string getProperty(int prop) const;
  const std::string& Section() const { return m_szSection; }

 private:
  std::string m_szSection;
  std::string m_szIniPath;
};
