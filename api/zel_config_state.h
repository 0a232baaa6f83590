// What one ZELConfig instance holds besides its public fields: identity, life flags, the SDK
// object, notification handles, the caller's callbacks, service identities and states, the
// settings objects it owns and the dial-up notification thread. Fields that callbacks on other
// threads read or write are atomic or kept under a lock of their own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/app_leaves.h"
#include "config/device_settings.h"
#include "config/pim_settings.h"
#include "config/service_leaves.h"
#include "desktop/hid_app.h"
#include "orvapiM/zel_config.h"
#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"
#include "platform/ras/ras.h"
#include "platform/window/device_notification.h"

namespace orvapiM {

struct ZELConfigState {
  // ---- Identity
  std::atomic<BDAddress> m_myBDA{0};
  DWORD m_dwInstanceIndex = 0;
  std::u16string m_strDeviceName;
  std::u16string m_strComputerName;

  // ---- Life
  std::atomic<bool> m_fInitialized{false};
  // False from construction: callbacks registered by Initialize may arrive before it ends.
  std::atomic<bool> m_fShutdown{false};
  bool m_fDisposed = false;
  // Set once Initialize has connected to the stack server: from then on it has registered
  // callbacks and started the dial-up thread, so a further Initialize repeats none of that and
  // gives this result again. Uninitialize clears it.
  std::optional<ZEL_CONFIG_RETCODE> m_initializeResult;
  // Set when Uninitialize starts, so that a callback waiting on the clock stops waiting.
  HANDLE m_hShutdownSignal = nullptr;

  // ---- Stack server SDK
  std::unique_ptr<COrvAPI> m_porvAPI;

  // ---- Notification
  // Read by the window procedure, which walks every instance.
  std::atomic<HWND> m_hDevNotificationWnd{nullptr};
  HDEVNOTIFY m_hDevNotify = nullptr;
  // The radio handle registration; the adapter keeps the radio handle with it.
  HDEVNOTIFY m_hBluetoothDevNotify = nullptr;

  // ---- Caller callbacks, set on the caller's thread and raised on others
  std::mutex m_callbackLock;
  _OnServiceStatusChange _onServiceStatusChange;
  UserData _onServiceStatusChangeUserData;
  _onDeviceChange _onDeviceChangeNotification;
  UserData m_deviceChangeUserData;
  _OnDevicePairedCallback m_DevicePairedCallback;
  _OnDevicePrePairedCallback m_DevicePrePairedCallback;
  _OnCtrlShiftOneCallback m_CtrlShiftOneCallback;
  _OnHidConnectDisconnectCallback m_HidConnectDisconnectCallback;
  UserData m_HidConnectDisconnectData;
  _onMAPStateChangeCallback m_mapStatusChange;
  UserData m_mapStatusChangeUserData;
  _onMAPMsgNotifyCallback m_mapMsgNotify;
  UserData m_mapMsgNotifyUserData;
  _onMAPReadMsgCompleteCallback m_mapReadMsgComplete;
  UserData m_mapReadMsgCompleteUserData;

  // ---- File transfer callbacks (zel_config_ftp*.cpp), set on the caller's thread and raised
  // on the file browser's, under m_callbackLock
  _onFTPRefresh _refreshCallback;
  _onFTPSendCompletion _ftpSendCompleteCallback;
  UserData m_ftpuserData;

  // ---- Service states
  std::atomic<ZEL_ITEM_STATE> m_AGserviceState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_HeadsetServiceState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_StereoHeadsetServiceState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_AudioSourceServiceState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_vdpSourceState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_dialupServiceState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_ActiveSyncState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_MapState{ZEL_ITEM_STATE_DISCONNECTED};
  std::atomic<ZEL_ITEM_STATE> m_lapState{ZEL_ITEM_STATE_DISCONNECTED};

  // ---- Service identity (set by Initialize before any callback is registered)
  WORD m_uuidAGService = 0;
  WORD m_uuidHeadsetService = 0;
  WORD m_uuidStereoHeadsetService = 0;
  WORD m_uuidAudioSourceService = 0;
  WORD m_uuidPANService = 0;
  std::u16string m_strAGServiceName;
  std::u16string m_strHeadsetServiceName;
  std::u16string m_strStereoHeadsetServiceName;
  std::u16string m_strAudioSourceServiceName;
  std::u16string m_strPANServiceName;
  std::u16string m_strMapServiceName;

  // ---- Installed services
  bool m_fIsDialupInstalled = false;
  bool m_fIsFTPInstalled = false;
  bool m_fIsOppInstalled = false;
  bool m_fIsBipInstalled = false;
  bool m_fIsHeadsetAudioGatewayInstalled = false;
  bool m_fIsHandsFreeInstalled = false;
  bool m_fIsHeadsetInstalled = false;
  bool m_fIsPIMSyncInstalled = false;
  bool m_fIsAudioSinkInstalled = false;
  bool m_fIsAudioSourceInstalled = false;
  bool m_fIsSyncMLInstalled = false;
  bool m_fIsVDPSourceInstalled = false;
  bool m_fIsMapInstalled = false;
  bool m_fIsPANInstalled = false;
  bool m_fIsNAPInstalled = false;
  bool m_fIsBTAdapterTurnOnOffSupported = false;

  // ---- Owned settings objects
  std::unique_ptr<CBTOPPServiceCfg> m_pOppServiceCfg;
  std::unique_ptr<CBTSYNCServiceCfg> m_pSyncServiceCfg;
  std::unique_ptr<CBTSYNCAppCfg> m_pSyncAppCfg;
  std::unique_ptr<CBTPimCfg> m_pPimCfg;
  std::unique_ptr<CBTDevCfg> m_pDevCfg;
  std::unique_ptr<CBTDUNAppCfg> m_pDUNAppCfg;
  std::unique_ptr<CBTFTPServiceCfg> m_pFTPServiceCfg;

  // ---- Device settings copied by Initialize
  ZEL_HEADSET_CONTACT_ACCESS m_contactAccess = HEADSET_NO_CONTACT_ACCESS;
  DWORD m_defaultSkype = 0;
  DWORD m_fNotifyAudio = 0;
  DWORD m_fNotifyVideo = 0;
  std::u16string m_strbackupRestorePath;

  // ---- HID role
  std::atomic<bool> m_bHidConnected{false};
  // Whether the keyboard hook forwards keys to this instance's host; nothing in the library sets it.
  std::atomic<bool> m_bHidActive{false};
  // The HID object and the interrupt channel last reported connected (0: none), kept together
  // so that the state callback and HidInitialize hand the channel over exactly once.
  std::mutex m_hidLock;
  std::unique_ptr<CZelHidApp> m_pHidApp;
  std::int64_t m_llHidInterruptChannel = 0;

  // ---- Voice recognition
  _onVRResetConfigCallback m_VRResetConfig;  // under m_callbackLock

  // ---- Other handles
  HANDLE m_hAmpfl = INVALID_HANDLE_VALUE;

  // ---- Identity answers kept for the instance's life
  // IsPeeriOS: -1 until looked up, then 0 or 1.
  std::atomic<int> m_peerIsIos{-1};
  std::atomic<WORD> m_nBatterLevel{0};
  // The services StopServices switched off, until StartServices switches them on again.
  std::vector<DWORD> m_UUIDS;
  // The icon cache: index -1 until the file-name member ran.
  std::int32_t m_nDeviceIconIndex = -1;
  std::int32_t m_nLocalDeviceIconIndex = -1;
  std::optional<std::u16string> m_strDeviceIconPath;
  std::optional<std::u16string> m_strLocalDeviceIconPath;
  // The event the send flow creates and waits on; SetUICloseEvent signals it.
  std::atomic<HANDLE> m_UICloseEvent{nullptr};
  // Held while the event is published, unpublished or signalled, so that it is never signalled once closed.
  std::mutex m_uiCloseEventLock;

  // ---- Dial-up: the notification thread and the connection it watches
  HANDLE m_hEventDialupNotification = nullptr;
  HANDLE m_hDialupThread = nullptr;
  // The connection test runs on the caller's and the dial-up thread alike.
  std::recursive_mutex m_dialupLock;
  HRASCONN m_hRasConn = nullptr;
  std::u16string m_strDunBda;
  std::atomic<WORD> m_sLAPPort{0};
  // ActiveSync start: the event BUSStartActiveSync waits on and the answer the response
  // callback leaves; the event is published, signalled and closed under its lock, so that a
  // late callback never signals it once closed.
  std::mutex m_busEventLock;
  HANDLE m_hEventBusActiveSync = nullptr;
  std::atomic<std::uint32_t> m_nBusResponse{1};

  // ---- PIM transfer and backup (zel_config_pim_*.cpp, zel_config_backup.cpp): callbacks
  // under m_callbackLock; the parse callbacks only while a parse runs.
  _ObjectParseCallback m_objectParseCallback;
  UserData m_parseUserData;
  _ObjectParseVCalCallback m_vcalParseCallback;
  UserData m_vcalParseUserData;
  _onSyncProgressCallback m_syncProgressCallback;
  UserData m_syncuserData;
  _onSyncSynchronizeCallback m_syncSynchronizeCallback;
  UserData m_syncSynchronizeuserData;
  _onSyncAbortCallback m_syncAbortCallback;
  UserData m_syncAbortUserData;
  _onSyncObjectCallback m_syncObjectCallback;
  UserData m_syncObjectUserData;
  _BackupStatus m_backupStatusChange;
  _BackupObjectStatus m_backupObjectChange;
  UserData m_backupUserData;
  std::atomic<DWORD> m_dwBackupRestoreObjects{0};
  // Session handles of the backup layer (0: none); only BackupDevice closes m_hBackup.
  std::atomic<std::uint64_t> m_hBackup{0};
  std::uint64_t m_hRestore = 0;
  std::u16string m_sBackupRestoreSessionPath;

  // Raises _onServiceStatusChange, when set, with the instance's address and user data.
  void RaiseServiceStatusChange(std::int32_t status);
  // True, with the trace "+ZELConfig m_fShutdown", while the instance shuts down: the members
  // that callbacks reach then return at once.
  bool ShuttingDown() const;
  // The address as six bytes, most significant first.
  void AddressBytes(BYTE* bda) const;
  bool IsOwnAddress(const BYTE* bda) const;
};

// The internal files' way to an instance's state.
struct ZELConfigAccess {
  static ZELConfigState& State(ZELConfig& config) { return *config.m_state; }
};

}  // namespace orvapiM
