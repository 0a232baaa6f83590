// The installation's machine-wide entries: installed components, hardware ports and the
// state entry (all in HKEY_LOCAL_MACHINE).
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

// One installed component, "Software\Veltrix\Components" \ its name.
class CBTComponentCfg : public CBTCfg {
 public:
  explicit CBTComponentCfg(LPCWSTR szComponentName);

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwFlags = 0;
  WCHAR m_szDir[260] = {};
};

// One hardware port, "Software\Veltrix\Hardware\Ports" \ the port number ("%04d").
class CBTHWPortCfg : public CBTCfg {
 public:
  // The port number is parsed from a given key name.
  explicit CBTHWPortCfg(LPCWSTR szKeyName = nullptr);

  // Names an unnamed entry from the port number ("%04d") first.
  DWORD Save() override;
  // Also takes the port number from the key name ("%d"); a name that is not a number leaves it.
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwPortNumber = 0;
  DWORD m_dwRefCount = 0;
  DWORD m_dwHwPort = 0;
};

// A state entry whose key path and name the caller gives.
class CBTSetStateCfg : public CBTCfg {
 public:
  CBTSetStateCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath);

  // Both do nothing for a null key.
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwDisconnectDevices = 0;
};
