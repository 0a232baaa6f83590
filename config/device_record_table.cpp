// The table of the device record's values, in the order PutAll writes them.
#include <array>
#include <cstddef>

#include "config/device_settings.h"

namespace {

// Ties each registry value of a device record to a field of BTDevRecordValues, so that CBTDevCfg
// can loop over rows instead of naming every value. The macro turns a name into a UTF-16 literal
// and takes offset and size from the field itself, which keeps them right when the structure
// changes. GetAll and PutAll add the offset to the start of the structure and let the kind choose
// the registry helper. Rows are handled in table order in both directions.
#define DEV_VALUE(name, kind, field, secret) \
  DevValueDescriptor { u##name, DevValueKind::kind, offsetof(BTDevRecordValues, field), sizeof(BTDevRecordValues::field), secret }

// The kind must match the field's type, because the field is reached by a cast that the compiler
// cannot check: Dword and Flag rows need a DWORD, wide text rows a WCHAR array. Sizes are in
// bytes, so a 260-character wide field has size 520 and is halved again before use. WideTextBinary
// and WideString are read alike but written differently. The last argument is true for LinkKey and
// RASEntryPassword; GetAll and PutAll do not look at it. The PairedUserName row serves reading
// only, since its value is written in the LinkKey step.
constexpr std::array kDevRecordValues = {
    DEV_VALUE("Name", ByteText, m_szName, false),
    DEV_VALUE("DevClass", Binary, m_abDevClass, false),
    DEV_VALUE("Features", Binary, m_abFeatures, false),
    DEV_VALUE("TimeStamp", Dword, m_dwTimeStamp, false),
    DEV_VALUE("FTPAuthorizationExpires", ByteText, m_szFTPAuthorizationExpires, false),
    DEV_VALUE("OPPAuthorizationExpires", ByteText, m_szOPPAuthorizationExpires, false),
    DEV_VALUE("BIPAuthorizationExpires", ByteText, m_szBIPAuthorizationExpires, false),
    DEV_VALUE("BPPAuthorizationExpires", ByteText, m_szBPPAuthorizationExpires, false),
    DEV_VALUE("DoNotAutoConfigure", Dword, m_dwDoNotAutoConfigure, false),
    DEV_VALUE("LinkKey", LinkKey, m_abLinkKey, true),
    DEV_VALUE("PairedUserName", PairedUserName, m_szPairedUserName, false),
    DEV_VALUE("AllowWakeup", Flag, m_dwAllowWakeup, false),
    DEV_VALUE("HidDisabled", Flag, m_dwHidDisabled, false),
    DEV_VALUE("DefaultAudio", Flag, m_dwDefaultAudio, false),
    DEV_VALUE("Manufacturer", Dword, m_dwManufacturer, false),
    DEV_VALUE("LmpVersion", Dword, m_dwLmpVersion, false),
    DEV_VALUE("LmpSubVersion", Dword, m_dwLmpSubVersion, false),
    DEV_VALUE("QNTRStack", Dword, m_dwQNTRStack, false),
    DEV_VALUE("Code", WideTextBinary, m_szCode, false),
    DEV_VALUE("RemoteName", ByteText, m_szRemoteName, false),
    DEV_VALUE("HandsfreeCfg", Dword, m_dwHandsfreeCfg, false),
    DEV_VALUE("ConnectHfIfAvConnected", Dword, m_dwConnectHfIfAvConnected, false),
    DEV_VALUE("HandsFreeVersion", Dword, m_dwHandsFreeVersion, false),
    DEV_VALUE("PopUpGenForAccessPIM", Dword, m_dwPopUpGenForAccessPIM, false),
    DEV_VALUE("ShowUI", Dword, m_dwShowUI, false),
    DEV_VALUE("DisableCallNumber", Dword, m_dwDisableCallNumber, false),
    DEV_VALUE("ManualDun", Dword, m_dwManualDun, false),
    DEV_VALUE("DesktopShortcutRemovedByZEL", Dword, m_dwDesktopShortcutRemovedByZEL, false),
    DEV_VALUE("ProgramFilesShortcutRemovedByZEL", Dword, m_dwProgramFilesShortcutRemovedByZEL, false),
    DEV_VALUE("PIMSyncInit", Dword, m_dwPIMSyncInit, false),
    DEV_VALUE("PIMAcceptBizcard", Dword, m_dwPIMAcceptBizcard, false),
    DEV_VALUE("PIMAcceptCalendarItems", Dword, m_dwPIMAcceptCalendarItems, false),
    DEV_VALUE("PIMAcceptEmailMessages", Dword, m_dwPIMAcceptEmailMessages, false),
    DEV_VALUE("PIMAcceptNotes", Dword, m_dwPIMAcceptNotes, false),
    DEV_VALUE("AllowHFCalls", Dword, m_dwAllowHFCalls, false),
    DEV_VALUE("IconPath", WideTextBinary, m_szIconPath, false),
    DEV_VALUE("VoiceRecognitionEnabled", Dword, m_dwVoiceRecognitionEnabled, false),
    DEV_VALUE("SupportQuintaraFeatures", Dword, m_dwSupportQuintaraFeatures, false),
    DEV_VALUE("QuintaraFeatures", Dword, m_dwQuintaraFeatures, false),
    DEV_VALUE("ConnectMapAtStartup", Dword, m_dwConnectMapAtStartup, false),
    DEV_VALUE("ConnectHeadset", Dword, m_dwConnectHeadset, false),
    DEV_VALUE("NeedSCO", Dword, m_dwNeedSCO, false),
    DEV_VALUE("PairedAsHID", Dword, m_dwPairedAsHID, false),
    DEV_VALUE("HidHost", Dword, m_dwHidHost, false),
    DEV_VALUE("RASEntryUserName", WideString, m_szRASEntryUserName, false),
    DEV_VALUE("RASEntryPassword", WideString, m_szRASEntryPassword, true),
    DEV_VALUE("RASEntryPhoneNumber", WideString, m_szRASEntryPhoneNumber, false),
    DEV_VALUE("RASEntryModemString", WideString, m_szRASEntryModemString, false),
    DEV_VALUE("RASEntryRequestResult", Dword, m_dwRASEntryRequestResult, false),
};

#undef DEV_VALUE

}  // namespace

// The array has static storage, so the returned span stays valid for the whole run.
std::span<const DevValueDescriptor> DevRecordValueTable() { return kDevRecordValues; }
