// The per-profile application entries below "Software\Veltrix\BTConfig\Applications": the
// client side of a remote device's service, each locating its entry by its service class.
#pragma once

#include "config/app_service_settings.h"
#include "config/settings_level_group.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

// Serial-port client; the base of the applications that run over a serial port.
class CBTSPPAppCfg : public CBTAppCfg {
 public:
  static constexpr DWORD kServiceUuid = 0x1101;
  explicit CBTSPPAppCfg(LPCWSTR szKeyName = nullptr);
  CBTSPPAppCfg(const CBTSPPAppCfg& scCfg) = default;

  // No Read override. An unnamed entry is located by UUID 0x1101 and, when szName is given,
  // by an exact "Name" as well.
  DWORD Read(LPCWSTR szName = nullptr);
  // An unnamed entry is located by dwUuid.
  DWORD Read(DWORD dwUuid);
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  CFG_LEVEL_GROUP(CBTSPPAppCfg, CBTAppCfg)

  // Takes (at this level) the first application entry whose "ComPortNumber" is dwPort: 0,
  // or ERROR_FILE_NOT_FOUND when none has it.
  DWORD ReadByComPort(DWORD dwPort);

  zel::config::CfgValueList OwnValues() const;

  DWORD m_dwComPortNumber = 0;
  DWORD m_dwUserInstalled = 0;
};

// What every application leaf over a serial port has: its service class and the Read that
// locates its entry by it.
#define BT_SPP_APP_LEAF(Class, Uuid)                                       \
 public:                                                                   \
  static constexpr DWORD kServiceUuid = Uuid;                              \
  explicit Class(LPCWSTR szKeyName = nullptr) : CBTSPPAppCfg(szKeyName) {} \
  DWORD Read() override { return CBTSPPAppCfg::Read(kServiceUuid); }

// The same for the other application leaves.
#define BT_APP_LEAF(Class, Uuid)                                        \
 public:                                                                \
  static constexpr DWORD kServiceUuid = Uuid;                           \
  explicit Class(LPCWSTR szKeyName = nullptr) : CBTAppCfg(szKeyName) {} \
  DWORD Read() override { return ReadLocated(kServiceUuid); }

// Dial-up client.
class CBTDUNAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTDUNAppCfg, 0x1103)
  CBTDUNAppCfg(const CBTDUNAppCfg& scCfg) = default;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  // The common record and "RasConnection".
  CFG_LEVEL_GROUP(CBTDUNAppCfg, CBTSPPAppCfg)
  zel::config::CfgValueList OwnValues() const;

  WCHAR m_szRasConnection[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szStatus[APPSRV_TEXT_CHARS] = {};
};

// LAN-access client. "Password" stays a plain REG_SZ: the dialer that makes the connection
// reads it in that form. It is never shown or traced.
class CBTLAPAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTLAPAppCfg, 0x1102)
  CBTLAPAppCfg(const CBTLAPAppCfg& scCfg) = default;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  // The common record and the five values below.
  CFG_LEVEL_GROUP(CBTLAPAppCfg, CBTSPPAppCfg)
  zel::config::CfgValueList OwnValues() const;

  WCHAR m_szUserName[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szPassword[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwAutoconnect = 1;
  WCHAR m_szRasConnection[APPSRV_TEXT_CHARS] = {};
  DWORD m_dwEnableAutoReconnect = 0;
};

class CBTFAXAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTFAXAppCfg, 0x1111)
};

class CBTHSPAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTHSPAppCfg, 0x1108)
};

class CBTHFPAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTHFPAppCfg, 0x111E)
};

class CBTAudioSrcAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTAudioSrcAppCfg, 0x110A)
};

class CBTHAGAppCfg : public CBTSPPAppCfg {
  BT_SPP_APP_LEAF(CBTHAGAppCfg, 0x1112)
};

// Object push client. No level group: assignment copies the common record, then "OPPType".
class CBTOPPAppCfg : public CBTAppCfg {
  BT_APP_LEAF(CBTOPPAppCfg, 0x1105)
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  zel::config::CfgValueList OwnValues() const;

  DWORD m_dwOPPType = 0;
};

class CBTBIPAppCfg : public CBTAppCfg {
  BT_APP_LEAF(CBTBIPAppCfg, 0x111B)
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  zel::config::CfgValueList OwnValues() const;

  DWORD m_dwPutImageToPrinterTimeout = 0;
};

// Synchronisation client; always unnamed at construction, so Read locates it.
class CBTSYNCAppCfg : public CBTAppCfg {
 public:
  static constexpr DWORD kServiceUuid = 0x1104;
  CBTSYNCAppCfg() : CBTAppCfg(nullptr) {}
  DWORD Read() override { return ReadLocated(kServiceUuid); }
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  zel::config::CfgValueList OwnValues() const;

  DWORD m_dwSyncBusinessCards = 0;
  DWORD m_dwSyncCalendarItems = 0;
  DWORD m_dwSyncEmailMessages = 0;
  DWORD m_dwSyncNotes = 0;
  DWORD m_dwPreferredProfile = 0;
};

// Audio/video client; its one value is read, never written.
class CBTAvAppCfg : public CBTAppCfg {
  BT_APP_LEAF(CBTAvAppCfg, 0x110B)
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  zel::config::CfgValueList OwnValues() const;

  DWORD m_dwObexThrottleBytes = 1000;
};

class CBTFTPAppCfg : public CBTAppCfg {
  BT_APP_LEAF(CBTFTPAppCfg, 0x1106)
};

class CBTPrintAppCfg : public CBTAppCfg {
  BT_APP_LEAF(CBTPrintAppCfg, 0x1126)
};

class CBTHidAppCfg : public CBTAppCfg {
  BT_APP_LEAF(CBTHidAppCfg, 0x1124)
};
