// The access point of the older INI table, by network number.
#include <cstdio>

#include "dialup/dialer.h"
#include "dialup/install_folder.h"
#include "dialup/providers_ini.h"
#include "platform/file/profile_strings.h"

char* CDialer::GetAPN(int nNetworkNumber, char* buf) {
  if (buf == nullptr) return buf;
  buf[0] = '\0';
  const std::string path = InstallFolderAnsi() + kProvidersIniFile;
  char section[16];
  std::snprintf(section, sizeof section, "%d", nNetworkNumber);
  GetPrivateProfileStringA(section, "APN", "", buf, MAX_PATH, path.c_str());
  return buf;
}
