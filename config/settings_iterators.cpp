// Subkey walks of the store's enumerated keys.
#include "config/settings_iterators.h"

#include "config/device_address.h"
#include "config/settings_names.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

// Enumerates the subkeys of one registry key by index, with derived classes supplying the path
// and, for some, another root. Construction only stores the path; the first GetNext or GetCount
// opens the key through EnsureOpen, and the handle then serves both calls until the destructor
// closes it. This delay lets a derived constructor change m_hBaseKey after the base constructor
// has run.
CBTCfgIterator::CBTCfgIterator(LPCWSTR szKeyPath)
    : m_szKeyPath{}, m_hKey(nullptr), m_dwIndex(0), m_hBaseKey(HKEY_CURRENT_USER) {
  // A path too long for the field stays empty-handed: the walk then finds nothing rather
  // than a cut path's subkeys.
  if (!zel::config::CopyWideField(m_szKeyPath, szKeyPath)) m_szKeyPath[0] = 0;
}

CBTCfgIterator::~CBTCfgIterator() {
  if (m_hKey != nullptr) RegCloseKey(m_hKey);
}

bool CBTCfgIterator::EnsureOpen() {
  if (m_hKey != nullptr) return true;
  if (m_szKeyPath[0] == 0) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(m_hBaseKey, m_szKeyPath, 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS) return false;
  m_hKey = hKey;
  return true;
}

bool CBTCfgIterator::GetNext(WCHAR* szName) {
  if (szName == nullptr || !EnsureOpen()) return false;
  DWORD cchName = CFG_KEY_CHARS;
  // The index counts from the first subkey and moves only once the key is open, so a failed open
  // loses no entry. Adding or deleting subkeys during a walk can make it skip or repeat names.
  const LONG rc = RegEnumKeyExW(m_hKey, m_dwIndex++, szName, &cchName, nullptr, nullptr, nullptr, nullptr);
  return rc == ERROR_SUCCESS;
}

DWORD CBTCfgIterator::GetCount() {
  if (!EnsureOpen()) return 0;
  DWORD subKeys = 0;
  if (RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return 0;
  return subKeys;
}

CBTServiceCfgIterator::CBTServiceCfgIterator() : CBTCfgIterator(u"Software\\Veltrix\\BTConfig\\Services") {}

CBTAppsCfgIterator::CBTAppsCfgIterator() : CBTCfgIterator(u"Software\\Veltrix\\BTConfig\\Applications") {}

CBTInstalledPimCfgIterator::CBTInstalledPimCfgIterator()
    : CBTCfgIterator(u"Software\\Veltrix\\BTConfig\\Pims\\Installed") {}

CBTCustomAppsCfgIterator::CBTCustomAppsCfgIterator() : CBTCfgIterator(u"Software\\Veltrix\\Install\\CustomApps") {
  // Must be set before the first GetNext or GetCount, since an open handle is not reopened under
  // another root.
  m_hBaseKey = HKEY_LOCAL_MACHINE;
}

CBTConnectionInfoCfgIterator::CBTConnectionInfoCfgIterator() : CBTCfgIterator(u"Software\\Veltrix\\Connections") {}

CBTAutoConnectIterator::CBTAutoConnectIterator() : CBTCfgIterator(u"Software\\Veltrix\\BTConfig\\AutoConnect") {}

bool CBTAutoConnectIterator::GetNext(DWORD& dwEntryNumber) {
  WCHAR szName[CFG_KEY_CHARS];
  while (CBTCfgIterator::GetNext(szName)) {
    // "0007" gives 7, while "abc" is passed over; GetCount still counts such a name.
    if (zel::config::ParseDecimal(szName, dwEntryNumber)) return true;
  }
  return false;
}

// The temporary path string lives until the base constructor returns, which has copied it into
// m_szKeyPath by then.
CBTServiceCacheCfgIterator::CBTServiceCacheCfgIterator(const BYTE* pbAddress)
    : CBTCfgIterator(zel::config::DeviceKeyPath(pbAddress).c_str()) {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
}
