// Looking network numbers up in "providers.ini".
#include "dialup/providers_ini.h"

#include <cstring>
#include <vector>

#include "dialup/install_folder.h"
#include "dialup/provider_number_list.h"
#include "platform/file/file_attributes_narrow.h"
#include "platform/file/file_types.h"
#include "platform/file/profile_strings.h"

cProvidersSetting::cProvidersSetting() {
  std::string path = InstallFolderAnsi() + kProvidersIniFile;
  if (path.size() < static_cast<size_t>(MAX_PATH)) m_szIniPath = std::move(path);
}

cProvidersSetting::cProvidersSetting(std::string iniPath) : m_szIniPath(std::move(iniPath)) {}

bool cProvidersSetting::Initialize() const {
  return !m_szIniPath.empty() && GetFileAttributesA(m_szIniPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool cProvidersSetting::FindProvider(int nNetNumber) {
  m_szSection.clear();
  std::vector<char> names(kProviderSectionNamesBytes);
  if (GetPrivateProfileSectionNamesA(names.data(), kProviderSectionNamesBytes, m_szIniPath.c_str()) == 0) return false;
  for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1) {
    char numbers[kProviderValueChars + 1] = {};
    GetPrivateProfileStringA(name, "HomeNetworkNumber", "", numbers, sizeof numbers, m_szIniPath.c_str());
    if (findNumNetInList(numbers, nNetNumber)) {
      m_szSection.assign(name, std::min<size_t>(std::strlen(name), MAX_PATH - 1));
      return true;
    }
  }
  return false;
}

std::string cProvidersSetting::getProperty(int prop) const {
  if (prop != APN || m_szSection.empty()) return {};
  char value[kProviderValueChars + 1] = {};
  GetPrivateProfileStringA(m_szSection.c_str(), "APN", "", value, sizeof value, m_szIniPath.c_str());
  return value;
}
