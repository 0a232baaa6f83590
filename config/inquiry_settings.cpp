// The inquiry and connectability settings.
#include "config/inquiry_settings.h"

#include "config/general_settings.h"
#include "config/settings_level_group.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// Describes two sets of DWORD settings, one for running inquiries and one for being discovered and
// connected to. CBTInquiryCfg shares the General key with CBTGeneralCfg, but the value names in
// their lists do not overlap, so saving one does not overwrite the other's values. CBTConnectCfg
// uses the Filters key under the same parent. In both classes Values() decides what is loaded and
// what is written back.
CBTInquiryCfg::CBTInquiryCfg() : CBTCfg(kGeneralKeyName, kBTConfigKeyPath) {}

CfgValueList CBTInquiryCfg::Values() const {
  // In the order PutAll writes them, the values it never writes last.
  return {
      DwordValue(u"UseInquiryFilters", m_dwUseInquiryFilters),
      DwordValue(u"PeriodicInquiry", m_dwPeriodicInquiry),
      DwordValue(u"InquiryMode", m_dwInquiryMode),
      DwordValue(u"AutoDiscovery", m_dwAutoDiscovery),
      DwordValue(u"PeriodicInquiryRetryTime", m_dwPeriodicInquiryRetryTime),
      DwordValue(u"ReportNotNamedDevices", m_dwReportNotNamedDevices),
      DwordValue(u"InquiryDuration", m_dwInquiryDuration, kCfgReadOnly),
      DwordValue(u"InquirySupportedWithConnsUp", m_dwInquirySupportedWithConnsUp, kCfgReadOnly),
      DwordValue(u"InquiryMaxResults", m_dwInquiryMaxResults, kCfgReadOnly),
  };
}

// Supplies the GetAll and PutAll bodies from Values(), so a new setting needs only its field and a
// list entry.
CFG_DEFINE_VALUE_IO(CBTInquiryCfg)

CBTConnectCfg::CBTConnectCfg() : CBTCfg(u"Filters", kBTConfigKeyPath) {}

// Only the first three values are written back. The scan types, intervals and windows are loaded
// from the key, and changing them in the object does not alter the registry.
CfgValueList CBTConnectCfg::Values() const {
  return {
      DwordValue(u"AllowOthersToDiscover", m_dwAllowOthersToDiscover),
      DwordValue(u"WhoAllowedToConnect", m_dwWhoAllowedToConnect),
      DwordValue(u"InquiryScanMode", m_dwInquiryScanMode),
      DwordValue(u"InquiryScanType", m_dwInquiryScanType, kCfgReadOnly),
      DwordValue(u"InquiryScanInterval", m_dwInquiryScanInterval, kCfgReadOnly),
      DwordValue(u"InquiryScanWindow", m_dwInquiryScanWindow, kCfgReadOnly),
      DwordValue(u"PageScanType", m_dwPageScanType, kCfgReadOnly),
      DwordValue(u"PageScanInterval", m_dwPageScanInterval, kCfgReadOnly),
      DwordValue(u"PageScanWindow", m_dwPageScanWindow, kCfgReadOnly),
  };
}

CFG_DEFINE_VALUE_IO(CBTConnectCfg)
