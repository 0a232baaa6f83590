// CBTCustomAppsCfg: one custom application of the installation, HKEY_LOCAL_MACHINE
// "Software\Veltrix\Install\CustomApps" \ its number ("%d").
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

class CBTCustomAppsCfg : public CBTCfg {
 public:
  explicit CBTCustomAppsCfg(LPCWSTR szKeyName);
  // A new entry: named by the number of existing entries, or, when an entry of that number
  // exists already (the list has a gap), by the next number that is free, so that no
  // existing application is overwritten.
  CBTCustomAppsCfg(LPCWSTR szAppMenu, LPCWSTR szAppName, LPCWSTR szAppPath);

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  WCHAR m_szAppMenu[260] = {};
  WCHAR m_szAppName[260] = {};
  WCHAR m_szAppPath[260] = {};
};
