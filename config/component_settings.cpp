// Installed components, hardware ports and the state entry.
#include "config/component_settings.h"

#include "config/settings_names.h"
#include "config/settings_values.h"

using namespace zel::config;

// Reads and writes three kinds of machine-wide entry, each constructor moving the root to
// HKEY_LOCAL_MACHINE after the base is built. GetAll and PutAll handle the values of a key they
// are handed. A port is the one kind that also carries its identity in the key name.
CBTComponentCfg::CBTComponentCfg(LPCWSTR szComponentName) : CBTCfg(szComponentName, u"Software\\Veltrix\\Components") {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
}

DWORD CBTComponentCfg::GetAll(HKEY hKey) {
  GetDwordValue(hKey, u"Flags", m_dwFlags);
  GetWideText(hKey, u"Dir", m_szDir);
  return ERROR_SUCCESS;
}

DWORD CBTComponentCfg::PutAll(HKEY hKey) {
  PutDwordValue(hKey, u"Flags", m_dwFlags);
  PutWideString(hKey, u"Dir", m_szDir);
  return ERROR_SUCCESS;
}

CBTHWPortCfg::CBTHWPortCfg(LPCWSTR szKeyName) : CBTCfg(szKeyName, u"Software\\Veltrix\\Hardware\\Ports") {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
  ParseDecimal(m_szKeyName, m_dwPortNumber);
}

DWORD CBTHWPortCfg::Save() {
  // Port 3 is saved as "0003"; a name given earlier wins over the number.
  if (m_szKeyName[0] == u'\0') SetKeyName(FormatEntryNumber(m_dwPortNumber).c_str());
  return CBTCfg::Save();
}

DWORD CBTHWPortCfg::GetAll(HKEY hKey) {
  // Parsed again because the key name may have been set after construction; the number is not
  // among the stored values, so PutAll does not write it.
  ParseDecimal(m_szKeyName, m_dwPortNumber);
  GetDwordValue(hKey, u"RefCount", m_dwRefCount);
  GetDwordValue(hKey, u"HwPort", m_dwHwPort);
  return ERROR_SUCCESS;
}

DWORD CBTHWPortCfg::PutAll(HKEY hKey) {
  PutDwordValue(hKey, u"RefCount", m_dwRefCount);
  PutDwordValue(hKey, u"HwPort", m_dwHwPort);
  return ERROR_SUCCESS;
}

CBTSetStateCfg::CBTSetStateCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath) : CBTCfg(szKeyName, szKeyPath) {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
}

DWORD CBTSetStateCfg::GetAll(HKEY hKey) {
  if (hKey != nullptr) GetDwordValue(hKey, u"DisconnectDevices", m_dwDisconnectDevices);
  return ERROR_SUCCESS;
}

DWORD CBTSetStateCfg::PutAll(HKEY hKey) {
  if (hKey != nullptr) PutDwordValue(hKey, u"DisconnectDevices", m_dwDisconnectDevices);
  return ERROR_SUCCESS;
}
