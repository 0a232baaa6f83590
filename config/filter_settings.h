// The numbered inquiry and connect filters below "Software\Veltrix\BTConfig\Filters": which
// devices are reported by an inquiry and which may connect, by class or by address and name.
#pragma once

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/settings_base.h"
#include "config/settings_level_group.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

class CBTInquiryFilterCfg : public CBTCfg {
 public:
  explicit CBTInquiryFilterCfg(LPCWSTR szKeyName);
  // A class filter (type 0), unnamed until saved.
  CBTInquiryFilterCfg(DWORD dwMajorClass, DWORD dwMinorClass);
  // A device filter (type 1), unnamed until saved; pszName holds at most 248 bytes.
  CBTInquiryFilterCfg(const BYTE* pbAddress, const char* pszName);
  CBTInquiryFilterCfg(const CBTInquiryFilterCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  // Type, both classes, the address and all 248 bytes of the name (not the key).
  CFG_LEVEL_GROUP(CBTInquiryFilterCfg, CBTCfg)

  zel::config::CfgValueList Values() const;

  DWORD m_dwType = 0;
  DWORD m_dwMajorClass = 0;
  DWORD m_dwMinorClass = 0;
  BYTE m_abBdAddr[BD_ADDR_LEN] = {};
  char m_abBdName[BD_NAME_LEN] = {};  // stored at its full width
};

class CBTConnectFilterCfg : public CBTCfg {
 public:
  explicit CBTConnectFilterCfg(LPCWSTR szKeyName);
  // Unnamed until saved; pszName holds at most 248 bytes.
  CBTConnectFilterCfg(const BYTE* pbAddress, const char* pszName);
  CBTConnectFilterCfg(const CBTConnectFilterCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  // The address and the name only.
  CFG_LEVEL_GROUP(CBTConnectFilterCfg, CBTCfg)

  zel::config::CfgValueList Values() const;

  DWORD m_dwMajorClass = 0;
  DWORD m_dwMinorClass = 0;
  BYTE m_abBdAddr[BD_ADDR_LEN] = {};
  char m_abBdName[BD_NAME_LEN] = {};  // stored at its full width
};
