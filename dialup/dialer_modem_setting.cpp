// Replacing the modem's initialisation string in its registry entry for a data call, and
// putting the old one back.
#include <cstdlib>
#include <cstring>

#include "dialup/dialer.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"

namespace {

constexpr DWORD kAttachedToBytes = 10;
constexpr DWORD kMaxModemInstances = 10'000;

// "COM<port>" in any case, anywhere in the value.
bool AttachedToPort(const char* attachedTo, DWORD port) {
  char upper[kAttachedToBytes + 1] = {};
  for (size_t i = 0; i < kAttachedToBytes && attachedTo[i] != '\0'; ++i)
    upper[i] =
        static_cast<char>(attachedTo[i] >= 'a' && attachedTo[i] <= 'z' ? attachedTo[i] - 'a' + 'A' : attachedTo[i]);
  const char* com = std::strstr(upper, "COM");
  return com != nullptr && std::strtoul(com + 3, nullptr, 10) == port;
}

}  // namespace

int CDialer::saveModemSetting(DWORD dwPortNumber, const char* sczInitializeModemString) {
  m_savedUserInit[0] = '\0';
  m_modemIndex = -1;
  HKEY folder = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sczPathToModemFolder, 0, KEY_ENUMERATE_SUB_KEYS, &folder) != ERROR_SUCCESS)
    return -1;
  int result = -1;
  for (DWORD index = 0; index < kMaxModemInstances; ++index) {
    char name[MAX_PATH] = {};
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(folder, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY modem = nullptr;
    if (RegOpenKeyExA(folder, name, 0, KEY_READ | KEY_WRITE, &modem) != ERROR_SUCCESS) break;
    char attachedTo[kAttachedToBytes + 1] = {};
    DWORD size = kAttachedToBytes;
    if (RegQueryValueExA(modem, "AttachedTo", nullptr, nullptr, reinterpret_cast<BYTE*>(attachedTo), &size) !=
        ERROR_SUCCESS) {
      RegCloseKey(modem);
      break;  // an entry without a readable port ends the search
    }
    if (!AttachedToPort(attachedTo, dwPortNumber)) {
      RegCloseKey(modem);
      continue;
    }
    char saved[kUserInitBytes + 1] = {};
    size = kUserInitBytes;
    const LSTATUS read = RegQueryValueExA(modem, "UserInit", nullptr, nullptr, reinterpret_cast<BYTE*>(saved), &size);
    // A value that does not fit would come back as absent and be deleted by the restore:
    // leave this modem as it is.
    if (read == ERROR_SUCCESS || read == ERROR_FILE_NOT_FOUND) {
      const char* init = sczInitializeModemString != nullptr ? sczInitializeModemString : "";
      if (RegSetValueExA(modem, "UserInit", 0, REG_SZ, reinterpret_cast<const BYTE*>(init),
                         static_cast<DWORD>(std::strlen(init) + 1)) == ERROR_SUCCESS) {
        std::memcpy(m_savedUserInit, saved, kUserInitBytes);  // all zero when it had none
        m_savedUserInit[kUserInitBytes - 1] = '\0';
        m_modemIndex = std::atoi(name);
        result = m_modemIndex;
      }
    }
    RegCloseKey(modem);
    break;
  }
  RegCloseKey(folder);
  return result;
}

void CDialer::restoreModemSetting() {
  if (m_modemIndex == -1) return;
  const std::string path = zel::text::FormatA(sczPathToModemFolderNNNN, m_modemIndex);
  HKEY modem = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE, &modem) != ERROR_SUCCESS) return;
  if (m_savedUserInit[0] == '\0') {
    RegDeleteValueA(modem, "UserInit");
  } else {
    RegSetValueExA(modem, "UserInit", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_savedUserInit),
                   static_cast<DWORD>(std::strlen(m_savedUserInit) + 1));
  }
  RegCloseKey(modem);
}
