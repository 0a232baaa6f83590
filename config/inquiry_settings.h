// How the radio looks for devices and how it lets itself be found and connected: the inquiry
// values of the General key (CBTInquiryCfg) and the "Filters" key (CBTConnectCfg).
#pragma once

#include "config/settings_base.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

class CBTInquiryCfg : public CBTCfg {
 public:
  CBTInquiryCfg();

  DWORD GetAll(HKEY hKey) override;
  // Leaves "InquiryDuration", "InquirySupportedWithConnsUp" and "InquiryMaxResults" as stored.
  DWORD PutAll(HKEY hKey) override;

  zel::config::CfgValueList Values() const;

  DWORD m_dwUseInquiryFilters = 0;
  DWORD m_dwInquiryMode = 0;
  DWORD m_dwInquiryDuration = 8;
  DWORD m_dwPeriodicInquiry = 0;
  DWORD m_dwPeriodicInquiryRetryTime = 600;
  DWORD m_dwAutoDiscovery = 0;
  DWORD m_dwInquirySupportedWithConnsUp = 1;
  DWORD m_dwInquiryMaxResults = 0;
  DWORD m_dwReportNotNamedDevices = 0;
};

class CBTConnectCfg : public CBTCfg {
 public:
  CBTConnectCfg();

  DWORD GetAll(HKEY hKey) override;
  // Writes only "AllowOthersToDiscover", "WhoAllowedToConnect" and "InquiryScanMode".
  DWORD PutAll(HKEY hKey) override;

  zel::config::CfgValueList Values() const;

  DWORD m_dwWhoAllowedToConnect = 1;
  DWORD m_dwAllowOthersToDiscover = 0;
  DWORD m_dwInquiryScanMode = 2;
  DWORD m_dwInquiryScanType = 1;
  DWORD m_dwInquiryScanInterval = 0;
  DWORD m_dwInquiryScanWindow = 0;
  DWORD m_dwPageScanType = 1;
  DWORD m_dwPageScanInterval = 0;
  DWORD m_dwPageScanWindow = 0;
};
