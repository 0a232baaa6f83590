// A connection entry: a named shortcut to one service of one remote device, HKEY_CURRENT_USER
// "Software\Veltrix\Connections" \ the connection's name. Its key holds a whole application
// entry of the service's class beside the device's address, class and name.
#pragma once

#include <memory>

#include "config/app_service_settings.h"
#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/settings_base.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR kConnectionsKeyPath[] = u"Software\\Veltrix\\Connections";

// The application class that holds a connection's values for dwUuid (CBTSPPAppCfg,
// CBTLAPAppCfg, ... or a plain CBTAppCfg), reading and writing the connection's key.
std::unique_ptr<CBTAppCfg> CreateAppCfgForUuid(DWORD dwUuid);

class CBTConnectionInfoCfg : public CBTCfg {
 public:
  CBTConnectionInfoCfg();
  // A name holding a key separator makes Read and Save answer ERROR_INVALID_NAME.
  explicit CBTConnectionInfoCfg(LPCWSTR szKeyName);
  // A new entry for the service with guidService on the device; the application values get
  // the service's name, UUID (the GUID's 16-bit part) and GUID. pszDeviceName is UTF-8 of at
  // most 248 bytes.
  CBTConnectionInfoCfg(LPCWSTR szKeyName, LPCWSTR szServiceName, const GUID& guidService, const BYTE* pbAddress,
                       const BYTE* pbDevClass, const char* pszDeviceName, DWORD dwDefaultConnection);
  // The copy owns an application object of its own, of the same class with the same values.
  CBTConnectionInfoCfg(const CBTConnectionInfoCfg& scCfg);
  ~CBTConnectionInfoCfg() override;

  // Without an application object yet, one is made for the stored "UUID" first.
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // The application values (at the CBTAppCfg level), the key, and the device values. The
  // operators take the other entry by value.
  using CBTCfg::CopyCfg;
  using CBTCfg::IsEqualCfg;
  using CBTCfg::operator!=;
  using CBTCfg::operator==;
  using CBTCfg::operator=;
  virtual bool IsEqualCfg(const CBTConnectionInfoCfg& scCfg) const;
  virtual void CopyCfg(const CBTConnectionInfoCfg& scCfg);
  virtual bool operator!=(CBTConnectionInfoCfg scCfg) const { return !IsEqualCfg(scCfg); }
  virtual bool operator==(CBTConnectionInfoCfg scCfg) const { return IsEqualCfg(scCfg); }
  virtual CBTConnectionInfoCfg& operator=(CBTConnectionInfoCfg scCfg) {
    CopyCfg(scCfg);
    return *this;
  }

  // The device values, in the order GetAll reads them.
  zel::config::CfgValueList DeviceValues() const;
  // The application values; null until read or constructed with a service.
  CBTAppCfg* AppCfg() const { return m_pAppCfg.get(); }

  BYTE m_abBDAddress[BD_ADDR_LEN] = {};
  BYTE m_abBDDevClass[DEV_CLASS_LEN] = {};
  char m_szBDName[BD_NAME_LEN] = {};  // UTF-8
  DWORD m_dwDefaultConnection = 0;
  DWORD m_dwFlags = 0;
  std::unique_ptr<CBTAppCfg> m_pAppCfg;
};
