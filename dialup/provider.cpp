// Provider lookup results and the last dialled account.
#include "dialup/provider.h"

#include <strings.h>

#include <cstring>

#include "platform/registry/registry.h"

bool sProvider::Add(LPCSTR pAPN, LPCSTR pUserName, LPCSTR pPassword) {
  if (cdma) return true;
  if (pAPN == nullptr || *pAPN == '\0') return false;
  accounts.push_back({pAPN, pUserName != nullptr ? pUserName : "", pPassword != nullptr ? pPassword : ""});
  if (strcasecmp(pAPN, "CDMA") == 0) cdma = true;
  return true;
}

void sProvider::Clear() {
  id = 0;
  cdma = false;
  accounts.clear();
}

void sProvider::saveLastDialedIndex(int indx) const {
  const bool valid = indx >= 0 && static_cast<size_t>(indx) < accounts.size() && !accounts[indx].APN.empty();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPhoneIfKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  if (valid) {
    const std::string& apn = accounts[indx].APN;
    RegSetValueExA(key, kLastDialedNameAPN, 0, REG_SZ, reinterpret_cast<const BYTE*>(apn.c_str()),
                   static_cast<DWORD>(apn.size() + 1));
  } else {
    RegDeleteValueA(key, kLastDialedNameAPN);
  }
  RegCloseKey(key);
}

int sProvider::loadLastDialedIndex() const {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPhoneIfKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  char value[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;  // one byte stays NUL whatever was stored
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExA(key, kLastDialedNameAPN, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return -1;
  for (size_t i = 0; i < accounts.size(); ++i)
    if (strcasecmp(accounts[i].APN.c_str(), value) == 0) return static_cast<int>(i);
  return -1;
}
