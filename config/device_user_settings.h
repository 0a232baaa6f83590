// CBTDevPerUserCfg: a device's per-user record, HKEY_CURRENT_USER
// "Software\Veltrix\BTConfig\Devices" \ the device address (OBEX authentication and trust).
#pragma once

#include "config/device_address.h"
#include "config/settings_base.h"
#include "platform/base/win_types.h"

class CBTDevPerUserCfg : public CBTCfg {
 public:
  // szAddress as for CBTDevCfg.
  explicit CBTDevPerUserCfg(LPCWSTR szAddress);

  DWORD Save() override;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // "TrustedMaskUser" of the record into m_ullTrustedMask; the open's error, else 0.
  DWORD ReadTrustedMask();
  // Stores the mask here and in the record (created when missing); the create's error,
  // else the write's.
  DWORD SaveTrustedMask(ULONGLONG ullMask);
  // True only when the per-user record of pbAddress has every bit of its mask set.
  static bool IsTrusted(const BYTE* pbAddress);

  BYTE m_bdAddr[BD_ADDR_LEN] = {};
  WCHAR m_szOAPPAuthenticationUserId[260] = {};
  WCHAR m_szOAPPAuthenticationPassword[260] = {};
  DWORD m_dwAutoAuthorize = 0;
  ULONGLONG m_ullTrustedMask = 0;

 private:
  WString RecordPath() const;
};
