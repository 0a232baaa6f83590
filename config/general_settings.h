// The user's general switches, texts and tuning values: HKEY_CURRENT_USER
// "Software\Veltrix\BTConfig\General", read and written as a whole by CBTGeneralCfg.
#pragma once

#include "config/device_address.h"
#include "config/settings_base.h"
#include "config/settings_level_group.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR kBTConfigKeyPath[] = u"Software\\Veltrix\\BTConfig";
inline constexpr WCHAR kGeneralKeyName[] = u"General";

inline constexpr size_t GENERAL_DEVICE_NAME_CHARS = 250;
inline constexpr size_t GENERAL_PIN_CODE_CHARS = 17;
inline constexpr size_t GENERAL_UNNAMED_NAME_CHARS = 51;
inline constexpr size_t GENERAL_TEXT_CHARS = 260;

class CBTGeneralCfg : public CBTCfg {
 public:
  // The codes the package's programs store in "PinCodeWord", "RecoveryButtonProcessing",
  // "EnableEasyBits" and "DisallowProximityLock"/"DisallowProximityUnlock"; the fields keep
  // whatever number was stored.
  enum PINCODE_WORD : DWORD {};
  enum ERecoveryButtonProcessing : DWORD {};
  enum EEasyBits : DWORD {};
  enum EDisallowProx : DWORD {};

  CBTGeneralCfg();
  CBTGeneralCfg(const CBTGeneralCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // The values only (not root, path or name), less those marked out of the group in Values().
  CFG_LEVEL_GROUP(CBTGeneralCfg, CBTCfg)

  // Every value of the key: the 112 that PutAll writes in its order, then the four read-only.
  zel::config::CfgValueList Values() const;

  // "PinCode" stays a plain REG_SZ: the stack reads the fixed pairing PIN in that form.
  WCHAR m_szDeviceName[GENERAL_DEVICE_NAME_CHARS] = {};
  DWORD m_dwMinorClass = 4;
  DWORD m_dwSecurityType = 2;
  DWORD m_dwPowerLevel = 1;
  DWORD m_dwUseFixedPin = 0;
  WCHAR m_szPinCode[GENERAL_PIN_CODE_CHARS] = {};  // secret: never shown or traced
  DWORD m_dwMaxSimultConnections = 1;
  DWORD m_dwNoSleepingWhileConnected = 0;
  DWORD m_dwDontShowAdvanced = 1;
  WCHAR m_szUnnamedDeviceName[GENERAL_UNNAMED_NAME_CHARS] = u"<No Name>";
  WCHAR m_szDefaultStatusDll[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDefaultPropertiesDll[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwTxPowerHigh = 0;
  DWORD m_dwTxPowerMedium = 0;
  DWORD m_dwTxPowerLow = 0;
  DWORD m_dwShowSvcWizardOnStartup = 1;
  DWORD m_dwShowBtExhangeFldrChgDlg = 1;
  DWORD m_dwShowHandsFreeNotConnected = 1;
  DWORD m_dwShowHandsFreeNotConfigured = 0;
  WCHAR m_szStartDeviceMenuString[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szStopDeviceMenuString[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDeviceDownMenuString[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDeviceDownDlgTextString[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDeviceDownDisabledMenuString[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDeviceDownDisabledDlgTextString[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDeviceStillDisabledBubbleString[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwDisplayTrayDeviceDisable = 1;
  FILETIME m_ftKeyCreationTime = {};
  DWORD m_dwShowHardwareInstallWindow = 1;
  DWORD m_dwShowBluetoothAddress = 0;
  DWORD m_dwExtendedSettingsMask = 0;
  WCHAR m_szWizardLink[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szMSFtpWizardLink[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szWizardLogo[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szWizardLeftBmp[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDefaultInputCharset[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szDefaultOutputCharset[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwQuintaraMaxRetryInquiryNumberValue = 3;
  DWORD m_dwQuintaraMessageShowTimeMs = 15000;
  DWORD m_dwServerID = 0;
  DWORD m_dwKeyIndication = 1;
  DWORD m_dwPinCodeWord = 0;  // PINCODE_WORD
  DWORD m_dwDeviceInactivityDuration = 60;
  DWORD m_dwHidInactiveThreshold = 6;
  WCHAR m_szManufacturer[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwEnableHidAudioCoexistenceWarnings = 0;
  DWORD m_dwConfigViaControlPanelOnly = 0;
  DWORD m_dwTieBtDeviceNameToComputerName = 0;
  DWORD m_dwBitMaskShowAllowWakeup = 32;
  DWORD m_dwMinPINLength = 0;
  DWORD m_dwServerStopped = 0;
  DWORD m_dwNoDeviceNoTrayIcon = 0;
  DWORD m_dwDoNotIntegrateSkype = 0;
  DWORD m_dwEnableSkypeVR = 0;
  DWORD m_dwVoiceRecoTrainingDone = 0;
  DWORD m_dwDoNotIntegrateAvaya = 0;
  DWORD m_dwLaunchWizardAfterInstall = 0;
  DWORD m_dwDynamicTrayIcon = 0;
  DWORD m_dwShowFtpOppCplPage = 1;
  DWORD m_dwShowAudioCplPage = 0;
  DWORD m_dwShowDunCplPage = 0;
  DWORD m_dwShowVdpCplPage = 0;
  DWORD m_dwShowLocalServicesPage = 1;
  DWORD m_dwDisableCallNumberJP = 0;
  DWORD m_dwShowPimChangedDlg = 1;
  DWORD m_dwLastErrCounter = 0;
  DWORD m_dwFtpGet = 0;
  DWORD m_dwCreateDesktopShortcuts = 1;
  DWORD m_dwCreateStartMenuShortcuts = 1;
  DWORD m_dwUnplugAudioDeviceWhenNotConnected = 1;
  DWORD m_dwShowUIAfterPairing = 1;
  DWORD m_dwRecoveryButtonProcessing = 1;  // ERecoveryButtonProcessing
  DWORD m_dwProcessDeviceButton = 1;
  DWORD m_dwSelectiveSuspendEnabled = 1;
  WCHAR m_szSelectiveSuspendPidVidList[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwEnableRemoteWakeup = 0;
  WCHAR m_szEnableRemoteWakeupPidVidList[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwStartLogging = 0;
  WCHAR m_szMyCompPathIcon[GENERAL_TEXT_CHARS] = {};
  WCHAR m_szForceHCResetOnResume[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwRestartBtDevOnErr43DelayMs = 0;
  DWORD m_dwNetMtu = 0;
  DWORD m_dwSlideShowMode = 0;
  DWORD m_dwRestoreWaitWakeEnabled = 0;
  DWORD m_dwShowBalloonNotDiscoverable = 1;
  WCHAR m_szEnHcSoftRetryPidVid[GENERAL_TEXT_CHARS] = {};
  DWORD m_dwActivatePowerAlarm = 1;
  DWORD m_dwEnableLyncSupport = 1;
  DWORD m_dwEnableProximity = 1;
  DWORD m_dwEnableSMS = 1;
  DWORD m_dwEnablePhoneLib = 1;
  DWORD m_dwEnableEasyBits = 0;  // EEasyBits
  DWORD m_dwEnableWBS = 1;
  DWORD m_dwZelTrayInStartup = 1;
  DWORD m_dwInitCPUChkTimeOut = 25;
  DWORD m_dwNonMainCPUChkTimeOut = 60;
  DWORD m_dwInitCPUPollValue = 1000;
  DWORD m_dwNonMainCPUPollValue = 500;
  DWORD m_dwCPUThresholdValue = 30;
  DWORD m_dwDisallowProximityLock = 0;    // EDisallowProx
  DWORD m_dwDisallowProximityUnlock = 0;  // EDisallowProx
  DWORD m_dwBatteryAlertLevel = 20;
  DWORD m_dwEnableHIDDevice = 1;
  DWORD m_dwShowFindMeInExplorer = 0;
  DWORD m_dwEnableFindMe = 1;
  DWORD m_dwEnableWmpPlugIns = 0;
  BYTE m_abLastAv[BD_ADDR_LEN] = {};  // a device address
  BYTE m_abLastHf[BD_ADDR_LEN] = {};  // a device address
  DWORD m_dwNotificationIcon = 2;
  DWORD m_dwEnableAPTX = 0;
  DWORD m_dwEnableCallWaitingNotfn = 0;
  DWORD m_dwObexRFCOMM = 0;
  DWORD m_dwForceDevClassMajor = 0;
  DWORD m_dwForceDevClassMinor = 0;
  DWORD m_dwUseRFCOMMAuth = 1;
  DWORD m_dwProximityInStack = 1;
};

// Bit 0 of "EnableHidAudioCoexistenceWarnings" in the user's General key; false when the key
// or value is missing.
bool IsHidAudioCoexistenceWarningEnabled();
// True only when "HspSendCkpdToDisconnect" in the user's General key is 1.
bool IsHspSendCkpdToDisconnect();
