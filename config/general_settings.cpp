// CBTGeneralCfg: the General key's values as one list, and the single-value checks of it.
#include "config/general_settings.h"

#include "config/settings_helpers.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// The value's name is the field's name without its prefix, so the two cannot drift apart.
#define GENERAL_DWORD(name, ...) DwordValue(u"" #name, m_dw##name __VA_OPT__(, ) __VA_ARGS__)
// GENERAL_TEXT(Manufacturer) becomes WideStringValue(u"Manufacturer", m_szManufacturer).
// __VA_OPT__ adds the comma only when flags follow, and the u"" prefix makes the joined literal a
// wide one.
#define GENERAL_TEXT(name, ...) WideStringValue(u"" #name, m_sz##name __VA_OPT__(, ) __VA_ARGS__)

// Ties the fields of CBTGeneralCfg to the values of the General key and loads, stores, compares
// and copies them through one list. Values() pairs each field with its value name and flags;
// GetAll resets a few fields before it fills the list, and PutAll, IsEqualCfg and CopyCfg hand the
// same list to shared helpers. A new setting needs a field and an entry, whose position sets its
// place in the write order. The two functions at the end bypass the class and query the registry
// directly, so they do not see changes in an unsaved object.
CBTGeneralCfg::CBTGeneralCfg() : CBTCfg(kGeneralKeyName, kBTConfigKeyPath) {}

// Entries refer to the object's own fields, so a list must not outlive the object. kCfgNotInGroup
// keeps a value out of comparing and copying, while kCfgReadOnly lets it be loaded but not
// written; ProximityInStack has both. The explicit limits are in bytes: 249 characters of two
// bytes make 498, and 16 make 32.
CfgValueList CBTGeneralCfg::Values() const {
  // "DeviceName" and "PinCode" are read with buffers one character short of their fields.
  return {
      WideStringValue(u"DeviceName", m_szDeviceName, 0, 498),
      GENERAL_DWORD(MinorClass),
      GENERAL_DWORD(SecurityType),
      GENERAL_DWORD(PowerLevel),
      GENERAL_DWORD(UseFixedPin),
      WideStringValue(u"PinCode", m_szPinCode, kCfgSecret, 32),
      GENERAL_DWORD(MaxSimultConnections),
      GENERAL_DWORD(NoSleepingWhileConnected),
      GENERAL_DWORD(DontShowAdvanced, kCfgNotInGroup),
      WideStringValue(u"UnnamedDeviceName", m_szUnnamedDeviceName),
      GENERAL_TEXT(DefaultStatusDll),
      GENERAL_TEXT(DefaultPropertiesDll),
      GENERAL_DWORD(TxPowerHigh, kCfgNotInGroup),
      GENERAL_DWORD(TxPowerMedium, kCfgNotInGroup),
      GENERAL_DWORD(TxPowerLow, kCfgNotInGroup),
      GENERAL_DWORD(ShowSvcWizardOnStartup),
      GENERAL_DWORD(ShowBtExhangeFldrChgDlg),
      GENERAL_DWORD(ShowHandsFreeNotConnected, kCfgNotInGroup),
      GENERAL_DWORD(ShowHandsFreeNotConfigured, kCfgNotInGroup),
      GENERAL_TEXT(StartDeviceMenuString),
      GENERAL_TEXT(StopDeviceMenuString),
      GENERAL_TEXT(DeviceDownMenuString),
      GENERAL_TEXT(DeviceDownDlgTextString),
      GENERAL_TEXT(DeviceDownDisabledMenuString),
      GENERAL_TEXT(DeviceDownDisabledDlgTextString),
      GENERAL_TEXT(DeviceStillDisabledBubbleString),
      GENERAL_DWORD(DisplayTrayDeviceDisable),
      BinaryValue(u"KeyCreationTime", m_ftKeyCreationTime),
      GENERAL_DWORD(ShowHardwareInstallWindow),
      GENERAL_DWORD(ShowBluetoothAddress),
      GENERAL_DWORD(ExtendedSettingsMask),
      GENERAL_TEXT(WizardLink),
      GENERAL_TEXT(MSFtpWizardLink, kCfgNotInGroup),
      GENERAL_TEXT(WizardLogo),
      GENERAL_TEXT(WizardLeftBmp),
      GENERAL_TEXT(DefaultInputCharset),
      GENERAL_TEXT(DefaultOutputCharset),
      GENERAL_DWORD(QuintaraMaxRetryInquiryNumberValue),
      GENERAL_DWORD(QuintaraMessageShowTimeMs),
      GENERAL_DWORD(ServerID, kCfgNotInGroup),
      GENERAL_DWORD(KeyIndication),
      GENERAL_DWORD(PinCodeWord, kCfgNotInGroup),
      GENERAL_DWORD(DeviceInactivityDuration),
      GENERAL_DWORD(HidInactiveThreshold),
      GENERAL_TEXT(Manufacturer),
      GENERAL_DWORD(EnableHidAudioCoexistenceWarnings),
      GENERAL_DWORD(ConfigViaControlPanelOnly),
      GENERAL_DWORD(TieBtDeviceNameToComputerName),
      GENERAL_DWORD(BitMaskShowAllowWakeup),
      GENERAL_DWORD(MinPINLength),
      GENERAL_DWORD(ServerStopped),
      GENERAL_DWORD(NoDeviceNoTrayIcon),
      GENERAL_DWORD(DoNotIntegrateSkype),
      GENERAL_DWORD(EnableSkypeVR, kCfgNotInGroup),
      GENERAL_DWORD(VoiceRecoTrainingDone, kCfgNotInGroup),
      GENERAL_DWORD(DoNotIntegrateAvaya),
      GENERAL_DWORD(LaunchWizardAfterInstall),
      GENERAL_DWORD(DynamicTrayIcon),
      GENERAL_DWORD(ShowFtpOppCplPage, kCfgNotInGroup),
      GENERAL_DWORD(ShowAudioCplPage, kCfgNotInGroup),
      GENERAL_DWORD(ShowDunCplPage, kCfgNotInGroup),
      GENERAL_DWORD(ShowVdpCplPage, kCfgNotInGroup),
      GENERAL_DWORD(ShowLocalServicesPage, kCfgNotInGroup),
      GENERAL_DWORD(DisableCallNumberJP),
      GENERAL_DWORD(ShowPimChangedDlg, kCfgNotInGroup),
      GENERAL_DWORD(LastErrCounter),
      GENERAL_DWORD(FtpGet),
      GENERAL_DWORD(CreateDesktopShortcuts),
      GENERAL_DWORD(CreateStartMenuShortcuts),
      GENERAL_DWORD(UnplugAudioDeviceWhenNotConnected),
      GENERAL_DWORD(ShowUIAfterPairing),
      GENERAL_DWORD(RecoveryButtonProcessing),
      GENERAL_DWORD(ProcessDeviceButton, kCfgNotInGroup),
      GENERAL_DWORD(SelectiveSuspendEnabled),
      GENERAL_TEXT(SelectiveSuspendPidVidList, kCfgNotInGroup),
      GENERAL_DWORD(EnableRemoteWakeup),
      GENERAL_TEXT(EnableRemoteWakeupPidVidList, kCfgNotInGroup),
      GENERAL_DWORD(StartLogging),
      GENERAL_TEXT(MyCompPathIcon, kCfgNotInGroup),
      GENERAL_TEXT(ForceHCResetOnResume),
      GENERAL_DWORD(RestartBtDevOnErr43DelayMs),
      GENERAL_DWORD(NetMtu),
      GENERAL_DWORD(SlideShowMode, kCfgNotCompared),
      GENERAL_DWORD(RestoreWaitWakeEnabled),
      GENERAL_DWORD(ShowBalloonNotDiscoverable),
      GENERAL_TEXT(EnHcSoftRetryPidVid, kCfgNotCompared),
      GENERAL_DWORD(ActivatePowerAlarm),
      GENERAL_DWORD(EnableLyncSupport),
      GENERAL_DWORD(EnableProximity),
      GENERAL_DWORD(EnableSMS),
      GENERAL_DWORD(EnablePhoneLib),
      GENERAL_DWORD(EnableEasyBits),
      GENERAL_DWORD(EnableWBS),
      GENERAL_DWORD(ZelTrayInStartup),
      GENERAL_DWORD(InitCPUChkTimeOut),
      GENERAL_DWORD(NonMainCPUChkTimeOut),
      GENERAL_DWORD(InitCPUPollValue),
      GENERAL_DWORD(NonMainCPUPollValue),
      GENERAL_DWORD(CPUThresholdValue),
      GENERAL_DWORD(DisallowProximityLock, kCfgNotInGroup),
      GENERAL_DWORD(DisallowProximityUnlock, kCfgNotInGroup),
      GENERAL_DWORD(BatteryAlertLevel, kCfgNotInGroup),
      GENERAL_DWORD(EnableHIDDevice, kCfgNotInGroup),
      GENERAL_DWORD(ShowFindMeInExplorer, kCfgNotInGroup),
      GENERAL_DWORD(EnableFindMe, kCfgNotInGroup),
      GENERAL_DWORD(EnableWmpPlugIns, kCfgNotInGroup),
      BinaryValue(u"LastAv", m_abLastAv, kCfgNotInGroup),
      BinaryValue(u"LastHf", m_abLastHf, kCfgNotInGroup),
      GENERAL_DWORD(NotificationIcon, kCfgNotInGroup),
      GENERAL_DWORD(EnableAPTX, kCfgNotInGroup),
      GENERAL_DWORD(EnableCallWaitingNotfn),
      GENERAL_DWORD(ObexRFCOMM, kCfgNotInGroup),
      GENERAL_DWORD(ForceDevClassMajor, kCfgReadOnly),
      GENERAL_DWORD(ForceDevClassMinor, kCfgReadOnly),
      GENERAL_DWORD(UseRFCOMMAuth, kCfgReadOnly),
      GENERAL_DWORD(ProximityInStack, kCfgReadOnly | kCfgNotInGroup),
  };
}

#undef GENERAL_DWORD
#undef GENERAL_TEXT

DWORD CBTGeneralCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  // These fall back to their defaults on every read, not only on a fresh object.
  m_dwForceDevClassMajor = 0;
  m_dwForceDevClassMinor = 0;
  m_dwTxPowerHigh = 0;
  m_dwTxPowerMedium = 0;
  m_dwTxPowerLow = 0;
  m_dwUseRFCOMMAuth = 1;
  result += GetCfgValues(hKey, Values());
  return result.code();
}

DWORD CBTGeneralCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutCfgValues(hKey, Values());
  return result.code();
}

// Both lists come from the same method, so their entries line up one for one.
bool CBTGeneralCfg::IsEqualCfg(const CBTGeneralCfg& scCfg) const { return CfgValuesEqual(Values(), scCfg.Values()); }

void CBTGeneralCfg::CopyCfg(const CBTGeneralCfg& scCfg) {
  // Copying an object onto itself would change nothing, so building two long lists is avoided.
  // Values marked out of the group, such as ServerID, keep the target's own content.
  if (this != &scCfg) CopyCfgValues(Values(), scCfg.Values());
}

namespace {

// A DWORD of the user's General key, opened only to query it.
bool QueryGeneralDword(LPCWSTR szName, DWORD& dwValue) {
  // Built from the same two constants as the constructor's arguments, so both lead to the same
  // key.
  const WString path = WString(kBTConfigKeyPath) + u'\\' + kGeneralKeyName;
  // For a 32-bit process on 64-bit Windows the flag selects the 64-bit registry view.
  const REGSAM access = IsWow64Cached() ? (KEY_QUERY_VALUE | KEY_WOW64_64KEY) : KEY_QUERY_VALUE;
  HKEY hKey = nullptr;
  // A key that cannot be opened counts as a missing value, and dwValue is left untouched.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &hKey) != ERROR_SUCCESS) return false;
  DWORD value = 0;
  DWORD type = REG_NONE;
  // Holds the buffer's size going in and the size of the stored data coming out, which is why it
  // is tested again below.
  DWORD cb = sizeof(value);
  const LSTATUS rc = RegQueryValueExW(hKey, szName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb);
  // Closed before the result is judged, so no return path after the open leaks the handle.
  RegCloseKey(hKey);
  // The size alone is not enough: a REG_SZ holding one character and its NUL also takes 4 bytes,
  // and only the type test rejects it.
  if (rc != ERROR_SUCCESS || type != REG_DWORD || cb != sizeof(value)) return false;
  dwValue = value;
  return true;
}

}  // namespace

// The other bits are ignored: a stored 3 gives true, a stored 2 gives false.
bool IsHidAudioCoexistenceWarningEnabled() {
  DWORD value = 0;
  return QueryGeneralDword(u"EnableHidAudioCoexistenceWarnings", value) && (value & 1) != 0;
}

// The whole number is compared here, not one bit, so a stored 3 gives false. This value has no
// entry in CBTGeneralCfg::Values(), so that class neither loads nor stores it.
bool IsHspSendCkpdToDisconnect() {
  DWORD value = 0;
  return QueryGeneralDword(u"HspSendCkpdToDisconnect", value) && value == 1;
}
