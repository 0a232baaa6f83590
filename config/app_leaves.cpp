// The per-profile application entries: their own values, level groups and the serial-port
// look-ups.
#include "config/app_leaves.h"

#include "config/settings_iterators.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// Each class here lists the registry values it adds to the common application record, pairing a
// value name with the member that holds it. The macro lines tie each list to its class and to the
// base level it builds on. The serial-port class also finds entries, either by service class and
// name or by scanning all applications for a port number.
CBTSPPAppCfg::CBTSPPAppCfg(LPCWSTR szKeyName) : CBTAppCfg(szKeyName) {}

DWORD CBTSPPAppCfg::Read(LPCWSTR szName) { return ReadLocated(kServiceUuid, szName); }

// The serial-port leaves come through here with their own class, so a dial-up entry is located by
// 0x1103 and not by 0x1101.
DWORD CBTSPPAppCfg::Read(DWORD dwUuid) { return ReadLocated(dwUuid); }

CfgValueList CBTSPPAppCfg::OwnValues() const {
  return {DwordValue(u"ComPortNumber", m_dwComPortNumber), DwordValue(u"UserInstalled", m_dwUserInstalled)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTSPPAppCfg, CBTAppCfg)
CFG_DEFINE_OWN_GROUP(CBTSPPAppCfg, CBTAppCfg)

DWORD CBTSPPAppCfg::ReadByComPort(DWORD dwPort) {
  CBTAppsCfgIterator applications;
  WCHAR szName[CFG_KEY_CHARS];
  while (applications.GetNext(szName)) {
    CBTSPPAppCfg entry(szName);
    // The entry already has its key name from the iterator, so the search by service class for
    // unnamed entries does not apply. One that cannot be read is passed over and the scan goes on;
    // the first match wins.
    if (entry.Read() != ERROR_SUCCESS || entry.m_dwComPortNumber != dwPort) continue;
    CopyCfg(entry);
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

CfgValueList CBTDUNAppCfg::OwnValues() const {
  // "Status" is marked as outside the group, so the level group carries "RasConnection" alone from
  // this list.
  return {WideStringValue(u"RasConnection", m_szRasConnection), WideStringValue(u"Status", m_szStatus, kCfgNotInGroup)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTDUNAppCfg, CBTSPPAppCfg)
// The group skips the serial-port level: it covers the common record and its own values.
CFG_DEFINE_OWN_GROUP(CBTDUNAppCfg, CBTAppCfg)

CfgValueList CBTLAPAppCfg::OwnValues() const {
  return {WideStringValue(u"UserName", m_szUserName), WideStringValue(u"Password", m_szPassword, kCfgSecret),
          DwordValue(u"Autoconnect", m_dwAutoconnect), WideStringValue(u"RasConnection", m_szRasConnection),
          DwordValue(u"EnableAutoReconnect", m_dwEnableAutoReconnect)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTLAPAppCfg, CBTSPPAppCfg)
CFG_DEFINE_OWN_GROUP(CBTLAPAppCfg, CBTAppCfg)

CfgValueList CBTOPPAppCfg::OwnValues() const { return {DwordValue(u"OPPType", m_dwOPPType)}; }
CFG_DEFINE_OWN_VALUE_IO(CBTOPPAppCfg, CBTAppCfg)

CfgValueList CBTBIPAppCfg::OwnValues() const {
  return {DwordValue(u"PutImageToPrinterTimeout", m_dwPutImageToPrinterTimeout)};
}
CFG_DEFINE_OWN_VALUE_IO(CBTBIPAppCfg, CBTAppCfg)

CfgValueList CBTSYNCAppCfg::OwnValues() const {
  return {DwordValue(u"SyncBusinessCards", m_dwSyncBusinessCards),
          DwordValue(u"SyncCalendarItems", m_dwSyncCalendarItems),
          DwordValue(u"SyncEmailMessages", m_dwSyncEmailMessages), DwordValue(u"SyncNotes", m_dwSyncNotes),
          DwordValue(u"PreferredProfile", m_dwPreferredProfile)};
}
CFG_DEFINE_OWN_VALUE_IO(CBTSYNCAppCfg, CBTAppCfg)

CfgValueList CBTAvAppCfg::OwnValues() const {
  return {DwordValue(u"ObexThrottleBytes", m_dwObexThrottleBytes, kCfgReadOnly)};
}
CFG_DEFINE_OWN_VALUE_IO(CBTAvAppCfg, CBTAppCfg)
