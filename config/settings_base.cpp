// CBTCfg: generic read, save and numbering of one settings entry, and its base level group.
#include "config/settings_base.h"

#include "config/settings_helpers.h"
#include "config/settings_transaction.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using zel::config::CopyWideField;

// Ties one settings entry to a registry key, held as a root handle, a parent path and a key name.
// Read, Save and SaveAs open or create the key, pass it to the derived class's GetAll or PutAll,
// then close it. A constructor given text too long for its buffer marks the object, and those
// three then refuse to work.
CBTCfg::CBTCfg() : m_szKeyPath{}, m_szKeyName{}, m_hBaseKey(HKEY_CURRENT_USER) {}

CBTCfg::CBTCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath) : CBTCfg() {
  bool fits = CopyWideField(m_szKeyPath, szKeyPath);
  // The copy stands left of && so that the name is copied even when the path did not fit.
  fits = CopyWideField(m_szKeyName, szKeyName) && fits;
  m_fKeyInvalid = !fits;
}

CBTCfg::CBTCfg(const CBTCfg& scCfg) : CBTCfg() { CBTCfg::CopyCfg(scCfg); }

bool CBTCfg::SetKeyName(LPCWSTR szKeyName) { return CopyWideField(m_szKeyName, szKeyName); }

WString CBTCfg::FullKeyPath() const {
  WString path(m_szKeyPath, zel::config::FieldLength(m_szKeyPath, CFG_KEY_CHARS));
  const size_t nameLength = zel::config::FieldLength(m_szKeyName, CFG_KEY_CHARS);
  if (nameLength == 0) return path;
  if (!path.empty()) path += u'\\';
  path.append(m_szKeyName, nameLength);
  return path;
}

DWORD CBTCfg::Read() {
  if (m_fKeyInvalid) return ERROR_INVALID_NAME;
  HKEY hKey = nullptr;
  const LONG rc = RegOpenKeyExW(m_hBaseKey, FullKeyPath().c_str(), 0, CfgReadAccess(), &hKey);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const DWORD read = GetAll(hKey);
  RegCloseKey(hKey);
  return read;
}

DWORD CBTCfg::SaveAs(LPCWSTR szSubKeyName) {
  // Without a name the values would land in the parent key.
  if (m_fKeyInvalid || szSubKeyName == nullptr || szSubKeyName[0] == 0) return ERROR_INVALID_NAME;
  WString path(m_szKeyPath, zel::config::FieldLength(m_szKeyPath, CFG_KEY_CHARS));
  path += u'\\';
  path += szSubKeyName;
  return WriteCfgRecord(m_hBaseKey, path.c_str(), true, [this](HKEY hKey) { return PutAll(hKey); });
}

DWORD CBTCfg::Save() {
  if (m_fKeyInvalid) return ERROR_INVALID_NAME;
  if (m_szKeyName[0] == 0) {
    // Numbered under the entry's own root: a number picked in another hive could name an
    // existing entry here and overwrite it.
    const DWORD rc = GetNextFreeSubkey(m_szKeyName, m_szKeyPath, m_hBaseKey);
    // No free number: the values would otherwise land in the parent key.
    if (m_szKeyName[0] == 0) return rc != ERROR_SUCCESS ? rc : ERROR_ALREADY_EXISTS;
  }
  return WriteCfgRecord(m_hBaseKey, FullKeyPath().c_str(), true, [this](HKEY hKey) { return PutAll(hKey); });
}

void CBTCfg::SetBaseKey(HKEY hKey) { m_hBaseKey = hKey; }

// Root handles are compared as values, so two handles opened on the same key count as different.
bool CBTCfg::IsEqualCfg(const CBTCfg& scCfg) const {
  return m_hBaseKey == scCfg.m_hBaseKey &&
         zel::config::FieldsEqual(m_szKeyName, scCfg.m_szKeyName) &&
         zel::config::FieldsEqual(m_szKeyPath, scCfg.m_szKeyPath);
}

void CBTCfg::CopyCfg(const CBTCfg& scCfg) {
  if (this == &scCfg) return;
  m_hBaseKey = scCfg.m_hBaseKey;
  std::memcpy(m_szKeyName, scCfg.m_szKeyName, sizeof(m_szKeyName));
  std::memcpy(m_szKeyPath, scCfg.m_szKeyPath, sizeof(m_szKeyPath));
  m_fKeyInvalid = scCfg.m_fKeyInvalid;
}
