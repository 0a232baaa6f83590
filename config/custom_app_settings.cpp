// Custom applications of the installation and the numbering of a new one.
#include "config/custom_app_settings.h"

#include "config/settings_iterators.h"
#include "config/settings_names.h"
#include "config/settings_values.h"

using namespace zel::config;

namespace {

constexpr WCHAR kCustomAppsPath[] = u"Software\\Veltrix\\Install\\CustomApps";

bool EntryExists(const WString& name) {
  const WString path = WString(kCustomAppsPath) + u"\\" + name;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}

WString NewEntryName() {
  CBTCustomAppsCfgIterator it;
  DWORD n = it.GetCount();
  // With count entries, one of the count + 1 numbers from count on is free.
  const DWORD last = 2 * n;
  while (n < last && EntryExists(FormatDecimal(n))) ++n;
  return FormatDecimal(n);
}

}  // namespace

CBTCustomAppsCfg::CBTCustomAppsCfg(LPCWSTR szKeyName) : CBTCfg(szKeyName, kCustomAppsPath) {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
}

CBTCustomAppsCfg::CBTCustomAppsCfg(LPCWSTR szAppMenu, LPCWSTR szAppName, LPCWSTR szAppPath)
    : CBTCustomAppsCfg(NewEntryName().c_str()) {
  // A text too long for its field would be stored cut or empty; Read and Save refuse the
  // entry instead (ERROR_INVALID_NAME).
  const bool fits = CopyWideField(m_szAppMenu, szAppMenu) && CopyWideField(m_szAppName, szAppName) &&
                    CopyWideField(m_szAppPath, szAppPath);
  if (!fits) m_fKeyInvalid = true;
}

DWORD CBTCustomAppsCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetWideText(hKey, u"AppMenu", m_szAppMenu);
  result += GetWideText(hKey, u"AppName", m_szAppName);
  result += GetWideText(hKey, u"AppPath", m_szAppPath);
  return result.code();
}

DWORD CBTCustomAppsCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutWideString(hKey, u"AppMenu", m_szAppMenu);
  result += PutWideString(hKey, u"AppName", m_szAppName);
  result += PutWideString(hKey, u"AppPath", m_szAppPath);
  return result.code();
}
