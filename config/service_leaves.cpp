// The per-profile service entries: their defaults, own values and level groups.
#include "config/service_leaves.h"

#include <cstring>

#include "config/settings_transaction.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Gives each service profile its own record on top of CBTServiceCfg. A class lists its extra
// registry values once, in OwnValues. The audio gateway and the two headset classes spell out
// GetAll and PutAll, because they clear members before loading; there the base class's values are
// moved first and the class's own second, through the same open key. Where the
// CFG_DEFINE_OWN_VALUE_IO macro appears, it takes the place of those two methods.
void SetSecurityDefaults(CBTServiceCfg& cfg, DWORD dwAuthorization, DWORD dwAuthentication, DWORD dwEncryption) {
  cfg.m_dwAuthorization = dwAuthorization;
  cfg.m_dwAuthentication = dwAuthentication;
  cfg.m_dwEncryption = dwEncryption;
}

}  // namespace

// Serial port.
CBTSPPServiceCfg::CBTSPPServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

// Asks for this class's own UUID together with a name; the overload below passes the caller's UUID
// and no name, so it can ask for a UUID other than kServiceUuid.
DWORD CBTSPPServiceCfg::Read(LPCWSTR szName) { return ReadLocated(kServiceUuid, szName); }

DWORD CBTSPPServiceCfg::Read(DWORD dwUuid) { return ReadLocated(dwUuid); }

CfgValueList CBTSPPServiceCfg::OwnValues() const {
  return {DwordValue(u"ComPortNumber", m_dwComPortNumber), DwordValue(u"UserInstalled", m_dwUserInstalled)};
}

// The second argument is the direct base class, whose values belong to the same record, so it must
// change if the class is ever derived from another one.
CFG_DEFINE_OWN_VALUE_IO(CBTSPPServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTSPPServiceCfg, CBTServiceCfg)

// Dial-up.
CBTDUNServiceCfg::CBTDUNServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

CfgValueList CBTDUNServiceCfg::OwnValues() const {
  return {DwordValue(u"ModemComPortNumber", m_dwModemComPortNumber), DwordValue(u"FlowControl", m_dwFlowControl),
          DwordValue(u"Baudrate", m_dwBaudrate)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTDUNServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTDUNServiceCfg, CBTServiceCfg)

// Fax.
CBTFAXServiceCfg::CBTFAXServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

// The value is spelled "BaudRate" here and "Baudrate" for dial-up. Registry lookups ignore case,
// but a newly created value takes the spelling given, so leave both as they are.
CfgValueList CBTFAXServiceCfg::OwnValues() const {
  return {DwordValue(u"ModemComPortNumber", m_dwModemComPortNumber), DwordValue(u"FlowControl", m_dwFlowControl),
          DwordValue(u"BaudRate", m_dwBaudRate)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTFAXServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTFAXServiceCfg, CBTServiceCfg)

// LAN access.
CBTLAPServiceCfg::CBTLAPServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

// With two bytes to a character, 518 bytes are 259 characters, for a field of 260. If the field is
// resized, the limit has to be changed with it.
CfgValueList CBTLAPServiceCfg::OwnValues() const {
  // The description is read with a buffer of 518 bytes, one character short of its field.
  return {DwordValue(u"NetworkMode", m_dwNetworkMode),
          WideStringValue(u"NetworkAccessDescription", m_szNetworkAccessDescription, 0, 518)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTLAPServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTLAPServiceCfg, CBTServiceCfg)

// Object push.
CBTOPPServiceCfg::CBTOPPServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {
  // Runs after the base constructor, so these zeros replace whatever it set for authorization,
  // authentication and encryption.
  SetSecurityDefaults(*this, 0, 0, 0);
}

// Image, audio and video each take three rows, a folder, an option and an open command, so a
// further kind of file needs all three.
CfgValueList CBTOPPServiceCfg::OwnValues() const {
  return {
      WideStringValue(u"DefaultBusinessCard", m_szDefaultBusinessCard),
      WideStringValue(u"InboxDirectory", m_szInboxDirectory),
      DwordValue(u"AcceptBusinessCards", m_dwAcceptBusinessCards),
      DwordValue(u"AcceptCalendarItems", m_dwAcceptCalendarItems),
      DwordValue(u"AcceptEmailMessages", m_dwAcceptEmailMessages),
      DwordValue(u"AcceptNotes", m_dwAcceptNotes),
      DwordValue(u"AcceptOther", m_dwAcceptOther),
      DwordValue(u"SendBusinessCardOnRequest", m_dwSendBusinessCardOnRequest),
      DwordValue(u"AllowOpenReceivedFile", m_dwAllowOpenReceivedFile),
      WideStringValue(u"ImageSaveFolder", m_szImageSaveFolder),
      WideStringValue(u"AudioSaveFolder", m_szAudioSaveFolder),
      WideStringValue(u"VideoSaveFolder", m_szVideoSaveFolder),
      DwordValue(u"ImageFileOption", m_dwImageFileOption),
      DwordValue(u"AudioFileOption", m_dwAudioFileOption),
      DwordValue(u"VideoFileOption", m_dwVideoFileOption),
      WideStringValue(u"ImageOpenCommand", m_szImageOpenCommand),
      WideStringValue(u"AudioOpenCommand", m_szAudioOpenCommand),
      WideStringValue(u"VideoOpenCommand", m_szVideoOpenCommand),
  };
}

CFG_DEFINE_OWN_VALUE_IO(CBTOPPServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTOPPServiceCfg, CBTServiceCfg)

// Imaging.
CBTBIPServiceCfg::CBTBIPServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {
  // Starts with the same three zeros as object push, again set after the base constructor has run.
  SetSecurityDefaults(*this, 0, 0, 0);
}

CfgValueList CBTBIPServiceCfg::OwnValues() const { return {WideStringValue(u"InboxDirectory", m_szInboxDirectory)}; }

CFG_DEFINE_OWN_VALUE_IO(CBTBIPServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTBIPServiceCfg, CBTServiceCfg)

// File transfer.
CBTFTPServiceCfg::CBTFTPServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

// "FlistFormat" is loaded but not written back, so a change to m_dwFlistFormat lasts only as long
// as the object.
CfgValueList CBTFTPServiceCfg::OwnValues() const {
  return {WideStringValue(u"Root", m_szRoot), DwordValue(u"FlistFormat", m_dwFlistFormat, kCfgReadOnly),
          DwordValue(u"DenyHiddenAccess", m_dwDenyHiddenAccess),
          DwordValue(u"DenyReadOnlyAccess", m_dwDenyReadOnlyAccess)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTFTPServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTFTPServiceCfg, CBTServiceCfg)

// Video.
CBTVDPServiceCfg::CBTVDPServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

// "VdpReconnect" and "LastVdpSource" are also written by SaveReconnectState, so a renamed value
// must be changed in both places.
CfgValueList CBTVDPServiceCfg::OwnValues() const {
  return {WideStringValue(u"UserSinkApp", m_szUserSinkApp), DwordValue(u"DefaultAction", m_dwDefaultAction),
          DwordValue(u"WaitForRegisterTimeout", m_dwWaitForRegisterTimeout),
          DwordValue(u"VdpReconnect", m_dwVdpReconnect), BinaryValue(u"LastVdpSource", m_abLastVdpSource)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTVDPServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTVDPServiceCfg, CBTServiceCfg)

DWORD CBTVDPServiceCfg::SaveReconnectState() {
  if (m_szKeyName[0] == 0) return ERROR_SUCCESS;
  if (m_fKeyInvalid) return ERROR_INVALID_NAME;
  return WriteCfgRecord(m_hBaseKey, FullKeyPath().c_str(), false, [this](HKEY hKey) {
    zel::config::CfgResult result;
    result += PutDwordValue(hKey, u"VdpReconnect", m_dwVdpReconnect);
    result += PutFixedBinary(hKey, u"LastVdpSource", m_abLastVdpSource);
    return result.code();
  });
}

// Synchronisation.
CBTSYNCServiceCfg::CBTSYNCServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

// One directory and four separate switches, one for each kind of item, so each kind can be turned
// on or off without touching the others.
CfgValueList CBTSYNCServiceCfg::OwnValues() const {
  return {WideStringValue(u"LocalStoreDirectory", m_szLocalStoreDirectory),
          DwordValue(u"SyncBusinessCards", m_dwSyncBusinessCards),
          DwordValue(u"SyncCalendarItems", m_dwSyncCalendarItems),
          DwordValue(u"SyncEmailMessages", m_dwSyncEmailMessages), DwordValue(u"SyncNotes", m_dwSyncNotes)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTSYNCServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTSYNCServiceCfg, CBTServiceCfg)

// Printing.
CBTPrintServiceCfg::CBTPrintServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

CfgValueList CBTPrintServiceCfg::OwnValues() const {
  return {WideStringValue(u"PrinterName", m_szPrinterName), WideStringValue(u"TempDirectory", m_szTempDirectory)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTPrintServiceCfg, CBTServiceCfg)
CFG_DEFINE_OWN_GROUP(CBTPrintServiceCfg, CBTServiceCfg)

// HID device.
CBTHidDevServiceCfg::CBTHidDevServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

CfgValueList CBTHidDevServiceCfg::OwnValues() const {
  return {DwordValue(u"ObexThrottleBytes", m_dwObexThrottleBytes)};
}

CFG_DEFINE_OWN_VALUE_IO(CBTHidDevServiceCfg, CBTServiceCfg)

// Audio gateway.
CBTHAGServiceCfg::CBTHAGServiceCfg(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}

CfgValueList CBTHAGServiceCfg::OwnValues() const {
  return {BinaryValue(u"BDAddress", m_abBDAddress), DwordValue(u"ConnectedUUID", m_dwConnectedUUID)};
}

DWORD CBTHAGServiceCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  std::memset(m_abBDAddress, 0, sizeof(m_abBDAddress));
  m_dwConnectedUUID = 0;
  result += CBTServiceCfg::GetAll(hKey);
  result += GetCfgValues(hKey, OwnValues());
  return result.code();
}

DWORD CBTHAGServiceCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += CBTServiceCfg::PutAll(hKey);
  result += PutCfgValues(hKey, OwnValues());
  return result.code();
}

CFG_DEFINE_OWN_GROUP(CBTHAGServiceCfg, CBTServiceCfg)

// Headset and hands-free.
CfgValueList BTHeadsetServiceValues::HeadsetValues() const {
  // Both headset classes return this list from OwnValues, so a row added here is read and written
  // by both.
  return {WideStringValue(u"HfpName", m_szHfpName), WideStringValue(u"AvName", m_szAvName),
          DwordValue(u"SendCkpdToDisconnect", m_dwSendCkpdToDisconnect)};
}

void BTHeadsetServiceValues::EmptyNames() {
  std::memset(m_szHfpName, 0, sizeof(m_szHfpName));
  std::memset(m_szAvName, 0, sizeof(m_szAvName));
}

#define BT_HEADSET_SERVICE(Class)                                   \
  Class::Class(LPCWSTR szKeyName) : CBTServiceCfg(szKeyName) {}     \
  CfgValueList Class::OwnValues() const { return HeadsetValues(); } \
  DWORD Class::GetAll(HKEY hKey) {                                  \
    EmptyNames();                                                   \
    zel::config::CfgResult result;                                  \
    result += CBTServiceCfg::GetAll(hKey);                          \
    result += GetCfgValues(hKey, OwnValues());                      \
    return result.code();                                           \
  }                                                                 \
  DWORD Class::PutAll(HKEY hKey) {                                  \
    zel::config::CfgResult result;                                  \
    result += CBTServiceCfg::PutAll(hKey);                          \
    result += PutCfgValues(hKey, OwnValues());                      \
    return result.code();                                           \
  }

// The two classes differ only in name here, so a change to the macro changes both; one that needs
// its own behaviour has to be written out.
BT_HEADSET_SERVICE(CBTHSPServiceCfg)
BT_HEADSET_SERVICE(CBTHFPServiceCfg)

#undef BT_HEADSET_SERVICE
