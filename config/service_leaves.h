// The per-profile service entries below "Software\Veltrix\BTConfig\Services": each knows its
// service class, locates its entry by it on Read and adds the profile's own values.
#pragma once

#include "config/app_service_settings.h"
#include "config/device_address.h"
#include "config/settings_level_group.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

// Declares what every service leaf has: the service class, the locating Read, and its values.
// OwnValues lists the profile's own values in the order GetAll reads them.
#define BT_SERVICE_LEAF(Class, Uuid)                          \
 public:                                                      \
  static constexpr DWORD kServiceUuid = Uuid;                 \
  explicit Class(LPCWSTR szKeyName = nullptr);                \
  DWORD Read() override { return ReadLocated(kServiceUuid); } \
  DWORD GetAll(HKEY hKey) override;                           \
  DWORD PutAll(HKEY hKey) override;                           \
  zel::config::CfgValueList OwnValues() const;

// Serial port. No Read override: the two Read forms below locate the entry instead.
class CBTSPPServiceCfg : public CBTServiceCfg {
 public:
  static constexpr DWORD kServiceUuid = 0x1101;
  explicit CBTSPPServiceCfg(LPCWSTR szKeyName = nullptr);
  CBTSPPServiceCfg(const CBTSPPServiceCfg& scCfg) = default;

  // An unnamed entry is located by UUID 0x1101 and, when szName is given, by an exact "Name"
  // as well, so that several serial ports can be told apart.
  DWORD Read(LPCWSTR szName = nullptr);
  // An unnamed entry is located by dwUuid.
  DWORD Read(DWORD dwUuid);
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  CFG_LEVEL_GROUP(CBTSPPServiceCfg, CBTServiceCfg)

  zel::config::CfgValueList OwnValues() const;

  DWORD m_dwComPortNumber = 0;
  DWORD m_dwUserInstalled = 0;
};

class CBTDUNServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTDUNServiceCfg, 0x1103)
  CBTDUNServiceCfg(const CBTDUNServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTDUNServiceCfg, CBTServiceCfg)

  DWORD m_dwModemComPortNumber = 0;
  DWORD m_dwFlowControl = 1;
  DWORD m_dwBaudrate = 57600;
};

class CBTFAXServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTFAXServiceCfg, 0x1111)
  CBTFAXServiceCfg(const CBTFAXServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTFAXServiceCfg, CBTServiceCfg)

  DWORD m_dwModemComPortNumber = 0;
  DWORD m_dwFlowControl = 1;
  DWORD m_dwBaudRate = 57600;
};

class CBTLAPServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTLAPServiceCfg, 0x1102)
  CBTLAPServiceCfg(const CBTLAPServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTLAPServiceCfg, CBTServiceCfg)

  DWORD m_dwNetworkMode = 1;
  WCHAR m_szNetworkAccessDescription[APPSRV_TEXT_CHARS] = {};
};

// Object push: where received objects go and what is accepted. Folder and command values
// are kept as given; nothing here expands or runs them.
class CBTOPPServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTOPPServiceCfg, 0x1105)
  CBTOPPServiceCfg(const CBTOPPServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTOPPServiceCfg, CBTServiceCfg)

  WCHAR m_szDefaultBusinessCard[520] = {};
  WCHAR m_szInboxDirectory[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwAcceptBusinessCards = 0;
  DWORD m_dwAcceptCalendarItems = 0;
  DWORD m_dwAcceptEmailMessages = 0;
  DWORD m_dwAcceptNotes = 0;
  DWORD m_dwAcceptOther = 0;
  DWORD m_dwSendBusinessCardOnRequest = 0;
  DWORD m_dwAllowOpenReceivedFile = 1;
  WCHAR m_szImageSaveFolder[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szAudioSaveFolder[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szVideoSaveFolder[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwImageFileOption = 0;
  DWORD m_dwAudioFileOption = 0;
  DWORD m_dwVideoFileOption = 0;
  WCHAR m_szImageOpenCommand[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szAudioOpenCommand[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szVideoOpenCommand[APPSRV_TEXT_CHARS] = {};
};

class CBTBIPServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTBIPServiceCfg, 0x111B)
  CBTBIPServiceCfg(const CBTBIPServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTBIPServiceCfg, CBTServiceCfg)

  WCHAR m_szInboxDirectory[APPSRV_TEXT_CHARS] = {};
};

class CBTFTPServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTFTPServiceCfg, 0x1106)
  CBTFTPServiceCfg(const CBTFTPServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTFTPServiceCfg, CBTServiceCfg)

  WCHAR m_szRoot[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwFlistFormat = 0;  // read, never written
  DWORD m_dwDenyHiddenAccess = 1;
  DWORD m_dwDenyReadOnlyAccess = 1;
};

class CBTVDPServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTVDPServiceCfg, 0x1304)
  CBTVDPServiceCfg(const CBTVDPServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTVDPServiceCfg, CBTServiceCfg)

  // Writes only "VdpReconnect" and "LastVdpSource" into the existing entry: 0, writing
  // nothing, when the entry has no name yet; else the error of the open, or 0.
  DWORD SaveReconnectState();

  WCHAR m_szUserSinkApp[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwDefaultAction = 1;
  DWORD m_dwWaitForRegisterTimeout = 0;
  DWORD m_dwVdpReconnect = 0;
  BYTE m_abLastVdpSource[BD_ADDR_LEN] = {};
};

class CBTSYNCServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTSYNCServiceCfg, 0x1104)
  CBTSYNCServiceCfg(const CBTSYNCServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTSYNCServiceCfg, CBTServiceCfg)

  WCHAR m_szLocalStoreDirectory[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwSyncBusinessCards = 0;
  DWORD m_dwSyncCalendarItems = 0;
  DWORD m_dwSyncEmailMessages = 0;
  DWORD m_dwSyncNotes = 0;
};

class CBTPrintServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTPrintServiceCfg, 0x1126)
  CBTPrintServiceCfg(const CBTPrintServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTPrintServiceCfg, CBTServiceCfg)

  WCHAR m_szPrinterName[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szTempDirectory[APPSRV_TEXT_CHARS] = {};
};

// No level group: compared and copied as a CBTServiceCfg.
class CBTHidDevServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTHidDevServiceCfg, 0x1124)

  DWORD m_dwObexThrottleBytes = 1000;
};

// Audio gateway: the device last connected and through which service class.
class CBTHAGServiceCfg : public CBTServiceCfg {
  BT_SERVICE_LEAF(CBTHAGServiceCfg, 0x1112)
  CBTHAGServiceCfg(const CBTHAGServiceCfg& scCfg) = default;
  CFG_LEVEL_GROUP(CBTHAGServiceCfg, CBTServiceCfg)

  // Both start from zero on every read, not only on a fresh object.
  BYTE m_abBDAddress[BD_ADDR_LEN] = {};
  DWORD m_dwConnectedUUID = 0;
};

// The values headset and hands-free service entries share.
struct BTHeadsetServiceValues {
  // Both start empty on every read, not only on a fresh object.
  WCHAR m_szHfpName[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szAvName[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwSendCkpdToDisconnect = 0;

  zel::config::CfgValueList HeadsetValues() const;
  void EmptyNames();
};

// No level group.
class CBTHSPServiceCfg : public CBTServiceCfg, public BTHeadsetServiceValues {
  BT_SERVICE_LEAF(CBTHSPServiceCfg, 0x1108)
};

// No level group.
class CBTHFPServiceCfg : public CBTServiceCfg, public BTHeadsetServiceValues {
  BT_SERVICE_LEAF(CBTHFPServiceCfg, 0x111E)
};
