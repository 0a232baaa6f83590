// The common record of service and application entries and the walks that find an entry by
// its service class or GUID.
#include "config/app_service_settings.h"

#include <cstring>

#include "config/settings_guid.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Moves one service or application entry between the registry and an object, driven by value lists
// that tie value names to members. CommonValues and ServiceValues supply those lists, and the
// derived service class runs the base level's operation as well as its own. An entry without a key
// name is first located by service class. FindEntry does the walk for both searches, while each
// caller supplies only the test for a match.
constexpr DWORD kGuidReadBytes = 520;

// The first subkey of hRoot \ szKeyPath (enumeration order) for which matches(open subkey)
// holds; true with its name in szKeyName, else szKeyName emptied.
template <class Match>
bool FindEntry(HKEY hRoot, LPCWSTR szKeyPath, WCHAR* szKeyName, Match matches) {
  if (szKeyName == nullptr) return false;
  // Emptied before the path is checked, so every later failure leaves an empty name rather than
  // the caller's old text.
  szKeyName[0] = 0;
  HKEY hParent = nullptr;
  if (szKeyPath == nullptr || RegOpenKeyExW(hRoot, szKeyPath, 0, CfgReadAccess(), &hParent) != ERROR_SUCCESS)
    return false;
  bool found = false;
  for (DWORD index = 0; !found; ++index) {
    WCHAR szSubKey[CFG_KEY_CHARS];
    // RegEnumKeyExW replaces this with the length of the name it returned, so the full capacity is
    // set again for each subkey.
    DWORD cchSubKey = CFG_KEY_CHARS;
    if (RegEnumKeyExW(hParent, index, szSubKey, &cchSubKey, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY hEntry = nullptr;
    // A subkey that cannot be opened is passed over; continue still advances index, so the walk
    // goes on with the next one.
    if (RegOpenKeyExW(hParent, szSubKey, 0, CfgReadAccess(), &hEntry) != ERROR_SUCCESS) continue;
    found = matches(hEntry);
    RegCloseKey(hEntry);
    if (found) CopyWideField(szKeyName, CFG_KEY_CHARS, szSubKey);
  }
  RegCloseKey(hParent);
  return found;
}

bool NameMatches(HKEY hEntry, LPCWSTR szName) {
  if (szName == nullptr) return true;
  WCHAR szStored[APPSRV_TEXT_CHARS] = {};
  GetWideText(hEntry, u"Name", szStored);
  return std::u16string_view(szStored) == std::u16string_view(szName);
}

}  // namespace

CBTAppSrvCfg::CBTAppSrvCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath) : CBTCfg(szKeyName, szKeyPath) {}

// The bindings refer to this object's members, so a list can be the source or the target of an
// operation. kCfgNotInGroup keeps a value out of comparing and copying, kCfgNotCompared out of
// comparing only, and kCfgReadOnly out of writing.
CfgValueList CBTAppSrvCfg::CommonValues() const {
  return {
      DwordValue(u"UUID", m_dwUUID),
      DwordValue(u"DefaultRadio", m_dwDefaultRadio, kCfgReadOnly | kCfgNotInGroup),
      DwordValue(u"Authorization", m_dwAuthorization),
      DwordValue(u"Authentication", m_dwAuthentication),
      DwordValue(u"Encryption", m_dwEncryption),
      DwordValue(u"SecurityId", m_dwSecurityId),
      WideStringValue(u"Name", m_szName),
      // Compared through the binary GUID parsed from it.
      WideStringValue(u"GUID", m_szGUID, kCfgNotCompared),
      WideStringValue(u"StatusDll", m_szStatusDll, kCfgNotCompared),
      WideStringValue(u"PropertiesDll", m_szPropertiesDll, kCfgNotCompared),
      WideStringValue(u"Description", m_szDescription),
      DwordValue(u"InstallOnDemand", m_dwInstallOnDemand, kCfgNotInGroup),
  };
}

DWORD CBTAppSrvCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  // Unlike the other texts, a missing description does not keep an earlier one.
  std::memset(m_szDescription, 0, sizeof(m_szDescription));
  result += GetCfgValues(hKey, CommonValues());
  StringToGuid(&m_guid, m_szGUID);
  return result.code();
}

DWORD CBTAppSrvCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutCfgValues(hKey, CommonValues());
  return result.code();
}

bool CBTAppSrvCfg::IsEqualCfg(const CBTAppSrvCfg& scCfg) const {
  return m_guid == scCfg.m_guid && CfgValuesEqual(CommonValues(), scCfg.CommonValues()) && CBTCfg::IsEqualCfg(scCfg);
}

void CBTAppSrvCfg::CopyCfg(const CBTAppSrvCfg& scCfg) {
  if (this == &scCfg) return;
  CBTCfg::CopyCfg(scCfg);
  // m_guid is in no value list, so it needs its own copy here.
  m_guid = scCfg.m_guid;
  CopyCfgValues(CommonValues(), scCfg.CommonValues());
}

bool CBTAppSrvCfg::FindCfgByUUID(WCHAR* szKeyName, LPCWSTR szKeyPath, DWORD dwUuid, LPCWSTR szName) const {
  return FindEntry(m_hBaseKey, szKeyPath, szKeyName, [&](HKEY hEntry) {
    DWORD uuid = 0;
    GetDwordValue(hEntry, u"UUID", uuid);
    return uuid == dwUuid && NameMatches(hEntry, szName);
  });
}

bool CBTAppSrvCfg::FindCfgByGUID(WCHAR* szKeyName, LPCWSTR szKeyPath, const GUID& guid, LPCWSTR szName) const {
  return FindEntry(m_hBaseKey, szKeyPath, szKeyName, [&](HKEY hEntry) {
    // 520 bytes give 260 characters, well over the 38 of a braced GUID; the buffer is cleared for
    // each entry, so no earlier entry's text shows through.
    WCHAR szText[kGuidReadBytes / sizeof(WCHAR)] = {};
    GetWideText(hEntry, u"GUID", szText);
    GUID stored = {};
    StringToGuid(&stored, szText);
    return stored == guid && NameMatches(hEntry, szName);
  });
}

DWORD CBTAppSrvCfg::ReadLocated(DWORD dwUuid, LPCWSTR szName) {
  // The search writes straight into m_szKeyName, so a hit names the object and later reads go to
  // the same entry without searching. A miss leaves the name empty, and the next read searches
  // again. The base Read is called by its qualified name so that a leaf's override is not entered
  // again.
  if (m_szKeyName[0] == 0 && !FindCfgByUUID(m_szKeyName, m_szKeyPath, dwUuid, szName)) return ERROR_FILE_NOT_FOUND;
  return CBTCfg::Read();
}

// Services start with all three security values at 1, whereas CBTAppCfg leaves authorization at 0.
CBTServiceCfg::CBTServiceCfg(LPCWSTR szKeyName) : CBTAppSrvCfg(szKeyName, kServicesKeyPath) {
  m_dwAuthorization = 1;
  m_dwAuthentication = 1;
  m_dwEncryption = 1;
}

CfgValueList CBTServiceCfg::ServiceValues() const {
  return {
      DwordValue(u"Auto", m_dwAuto),
      DwordValue(u"DoNotUseMicrosoftDevice", m_dwDoNotUseMicrosoftDevice, kCfgReadOnly | kCfgNotInGroup),
  };
}

DWORD CBTServiceCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += CBTAppSrvCfg::GetAll(hKey);
  result += GetCfgValues(hKey, ServiceValues());
  return result.code();
}

DWORD CBTServiceCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += CBTAppSrvCfg::PutAll(hKey);
  result += PutCfgValues(hKey, ServiceValues());
  return result.code();
}

bool CBTServiceCfg::IsEqualCfg(const CBTServiceCfg& scCfg) const {
  return CBTAppSrvCfg::IsEqualCfg(scCfg) && CfgValuesEqual(ServiceValues(), scCfg.ServiceValues());
}

void CBTServiceCfg::CopyCfg(const CBTServiceCfg& scCfg) {
  if (this == &scCfg) return;
  CBTAppSrvCfg::CopyCfg(scCfg);
  CopyCfgValues(ServiceValues(), scCfg.ServiceValues());
}

bool CBTServiceCfg::FindKey(WCHAR* szKeyName, DWORD dwUuid, LPCWSTR szName) const {
  return FindCfgByUUID(szKeyName, kServicesKeyPath, dwUuid, szName);
}

CBTAppCfg::CBTAppCfg(LPCWSTR szKeyName) : CBTAppSrvCfg(szKeyName, kApplicationsKeyPath) {
  m_dwAuthentication = 1;
  m_dwEncryption = 1;
}

bool CBTAppCfg::IsEqualCfg(const CBTAppCfg& scCfg) const { return CBTAppSrvCfg::IsEqualCfg(scCfg); }

void CBTAppCfg::CopyCfg(const CBTAppCfg& scCfg) { CBTAppSrvCfg::CopyCfg(scCfg); }

bool CBTAppCfg::FindKey(WCHAR* szKeyName, DWORD dwUuid, LPCWSTR szName) const {
  return FindCfgByUUID(szKeyName, kApplicationsKeyPath, dwUuid, szName);
}

DWORD ReadCfgUUID(LPCWSTR szKeyName, LPCWSTR szKeyPath) {
  if (szKeyName == nullptr || szKeyPath == nullptr) return 0;
  const WString path = WString(szKeyPath) + u'\\' + szKeyName;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS) return 0;
  DWORD uuid = 0;
  GetDwordValue(hKey, u"UUID", uuid);
  RegCloseKey(hKey);
  return uuid;
}

DWORD ReadCfgName(LPCWSTR szKeyName, LPCWSTR szKeyPath, WCHAR* szBuffer, DWORD cbBuffer) {
  const size_t cchBuffer = cbBuffer / sizeof(WCHAR);
  if (szBuffer == nullptr || cchBuffer == 0) return ERROR_INVALID_PARAMETER;
  std::memset(szBuffer, 0, cchBuffer * sizeof(WCHAR));
  if (szKeyName == nullptr || szKeyPath == nullptr) return ERROR_INVALID_PARAMETER;
  const WString path = WString(szKeyPath) + u'\\' + szKeyName;
  HKEY hKey = nullptr;
  const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, CfgReadAccess(), &hKey);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const DWORD read = GetWideTextValue(hKey, u"Name", szBuffer, cchBuffer);
  RegCloseKey(hKey);
  return read;
}
