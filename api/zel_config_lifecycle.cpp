// ZELConfig's construction, Initialize, SetCallbacks, Uninitialize and Dispose.
#include <new>

#include "api/device_window.h"
#include "api/first_use.h"
#include "api/instance_list.h"
#include "core/stack_down_event.h"
#include "api/trampolines.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/general_settings.h"
#include "config/notification_sound_settings.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/process/environment.h"
#include "platform/system/system_info.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"
#include "platform/window/window.h"
#include "stack/ms_notifications.h"

namespace orvapiM {
namespace {

// Takes an instance from construction to release. The constructor lists it and creates its
// shutdown signal; Initialize checks radio and device, connects to the stack server, registers
// callbacks, starts the dial-up thread and loads the device record. Callbacks and the thread
// receive the instance's list index as user data, not its pointer. Uninitialize undoes this in a
// strict order: shutdown flag, thread, running callbacks, SDK object, then notifications and
// records. Dispose afterwards gives up what the constructor acquired.
constexpr GEOID kNationJapan = 122;
constexpr DWORD kUserProfileChars = 260;
constexpr DWORD kHandsfreeAccess = 2;
constexpr DWORD kHandsfreeAuthorize = 3;

// Only 2 and 3 grant anything: 2 gives access, 3 asks for authorization, and every other value,
// such as 0 or 1, means no contact access.
ZEL_HEADSET_CONTACT_ACCESS ContactAccessOf(DWORD handsfreeCfg) {
  if (handsfreeCfg == kHandsfreeAccess) return HEADSET_CONTACT_ACCESS;
  if (handsfreeCfg == kHandsfreeAuthorize) return HEADSET_CONTACT_AUTHORIZE;
  return HEADSET_NO_CONTACT_ACCESS;
}

// "%s\%s\%s\" of the user's local application data (created when missing; else USERPROFILE),
// the package's folder and the backups' folder.
WString BackupRestorePath() {
  WCHAR folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) {
    folder[0] = u'\0';
    // When the buffer is too small the call returns the size it needs, so a result of 260 or more
    // means nothing usable was copied and the folder is left empty.
    if (GetEnvironmentVariableW(u"USERPROFILE", folder, kUserProfileChars) >= kUserProfileChars) folder[0] = u'\0';
  }
  return zel::text::FormatW(u"%s\\%s\\%s\\", folder, u"Quintara\\Tarnwell", u"BluetoothDeviceBackups");
}

// The classic device information, else the low-energy one; *classicError is the classic
// read's error.
bool ReadDeviceName(ZELConfigState& s, DWORD* classicError) {
  BLUETOOTH_DEVICE_INFO info;
  *classicError = ReadDeviceInfo(s.m_myBDA.load(), &info);
  if (*classicError == ERROR_SUCCESS) {
    s.m_strDeviceName.assign(info.szName, zel::text::BoundedLength(info.szName, BLUETOOTH_MAX_NAME_SIZE));
    return true;
  }
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  return ReadLowEnergyDeviceName(bda, &s.m_strDeviceName) == ERROR_SUCCESS;
}

}  // namespace

std::atomic<std::uint32_t> ZELConfig::m_dwCurrentInstance{0};
std::atomic<std::uint32_t> ZELConfig::m_dwCurrentFolderID{0};
// Static, hence one value for all instances: the latest adapter check by any of them sets it. It
// starts as on until a check has run.
std::atomic<bool> ZELConfig::m_fIsDeviceEnabled{true};

ZELConfig::ZELConfig(BDAddress bda) : m_state(std::make_unique<ZELConfigState>()) {
  ZelTrace("+ZELConfig::ZELConfig");
  m_state->m_myBDA = bda;
  // Manual-reset, so once Uninitialize sets it, it stays signalled for every waiter. It is created
  // before the instance is listed.
  m_state->m_hShutdownSignal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  AcquireStackDownEvent();
  m_state->m_dwInstanceIndex = ConfigList().Add(this);
  ZelTrace("-ZELConfig::ZELConfig");
}

ZELConfig::~ZELConfig() {
  // Uninitialize is safe to repeat; the list never names a destroyed instance.
  Uninitialize();
  // Must follow Uninitialize, which still signals m_hShutdownSignal; Dispose closes that handle.
  Dispose();
}

std::uint32_t ZELConfig::InstanceIndex() const { return m_state->m_dwInstanceIndex; }

ZEL_CONFIG_RETCODE ZELConfig::Initialize() {
  RunFirstUseInitialisation();
  ZelTrace("+ZELConfig::Initialize");
  ZELConfigState& s = *m_state;
  if (s.m_initializeResult) {
    ZelTrace("ZELConfig::Initialize.  already initialized");
    m_dwLastError = *s.m_initializeResult;
    ZelTrace("-ZELConfig::Initialize");
    return m_dwLastError;
  }
  m_dwLastError = CONFIG_SUCCESS;
  m_dwExtendedError = 0;
  void* const userData = IndexAsUserData(s.m_dwInstanceIndex);
  auto stop = [&](ZEL_CONFIG_RETCODE code) {
    m_dwLastError = code;
    if (s.m_initializeResult) s.m_initializeResult = code;
    ZelTrace("-ZELConfig::Initialize");
    return code;
  };

  if (!GetComputerBluetoothName()) {
    ZelTraceErr("ZELConfig::Initialize.  GetComputerBluetoothName failed.");
    return stop(CONFIG_ERROR_GETTING_COMPUTERNAME);
  }
  if (!IsDeviceAuthenticated()) {
    ZelTraceErr("ZELConfig::Initialize.  IsDeviceAuthenticated failed.");
    return stop(CONFIG_ERROR_UNAUTHENTICATED_DEVICE);
  }
  DWORD infoError = ERROR_SUCCESS;
  if (!ReadDeviceName(s, &infoError)) {
    m_dwExtendedError = infoError;
    ZelTraceErr("ZELConfig::Initialize.  BluetoothGetdeviceInfo failed. Error = 0x%x", infoError);
    return stop(CONFIG_ERROR_GETTING_DEVICENAME);
  }
  IsBTAdapterEnabled();
  GetDeviceServices();
  GetAGServiceNameAndId();
  GetHeadsetServiceNameAndId();
  GetStereoHeadsetServiceNameAndId();
  GetAudioSourceServiceNameAndId();
  GetPANServiceNameAndId();

  for (auto* state : {&s.m_AGserviceState, &s.m_HeadsetServiceState, &s.m_StereoHeadsetServiceState,
                      &s.m_dialupServiceState, &s.m_lapState, &s.m_MapState})
    state->store(ZEL_ITEM_STATE_DISCONNECTED);

  try {
    s.m_porvAPI = std::make_unique<COrvAPI>();
  } catch (const std::bad_alloc&) {
    ZelTraceErr("ZELConfig::Initialize.  out of room creating orvapi");
    return stop(HEADSET_CONFIG_OUTOFMEMORY);
  }
  const OrvRc connected = s.m_porvAPI->ConnectToServer(TRUE, 60, FALSE, FALSE);
  m_dwExtendedError = connected;
  if (connected != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::Initialize.  ConnectToServer failed.  Error = 0x%x", connected);
    return stop(connected == ORV_SERVER_NOT_RUNNING ? ERROR_CONNECT_SERVER : HEADSET_CONFIG_ERRORCONNECTINGTOSERVER);
  }

  s.m_initializeResult = CONFIG_SUCCESS;
  COrvAPI& api = *s.m_porvAPI;
  api.SetOnHeadsetGatewayStatusCallback(HSPStateChangeCallbackExt, userData);
  api.SetOnHeadsetStatusCallback(HSPStateChangeCallbackExt, userData);
  api.SetOnLocalServiceStateCallback(LocalServiceStateChangedCallbackExt, userData);
  api.SetOnMAPStatusCallback(MAPStatusCallbackExt, userData);
  api.SetOnLAPStateCallback(LAPStatusCallbackExt, userData);
  api.SetOnHidDeviceStateCallback(HidDeviceStateChangeCallback, userData);

  RefreshServiceStates(*this, kAllServiceRows);

  s.m_fShutdown = false;
  s.m_hEventDialupNotification = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (s.m_hEventDialupNotification == nullptr) {
    m_dwLastError = DIALUP_INIT_FAILED;
    m_dwExtendedError = GetLastError();
    ZelTraceErr("ZELConfig::Initialize.  CreateEvent failed.  Error = 0x%x", m_dwExtendedError);
  } else {
    DWORD threadId = 0;
    s.m_hDialupThread = CreateThread(nullptr, 0, DialupNotificationThreadProc, userData, 0, &threadId);
    if (s.m_hDialupThread == nullptr) {
      m_dwLastError = DIALUP_INIT_FAILED;
      m_dwExtendedError = GetLastError();
      ZelTraceErr("ZELConfig::Initialize.  CreateThread failed.  Error = 0x%x", m_dwExtendedError);
    }
  }

  {
    std::lock_guard<std::recursive_mutex> hold(s.m_dialupLock);
    if (s.m_pDUNAppCfg == nullptr) s.m_pDUNAppCfg = std::make_unique<CBTDUNAppCfg>();
  }
  s.m_dialupServiceState =
      isconnectionActive(GetConnectionEntryName()) ? ZEL_ITEM_STATE_CONNECTED : ZEL_ITEM_STATE_DISCONNECTED;

  m_dwLastError = GetAvailablePIMs();
  if (s.m_pFTPServiceCfg == nullptr) s.m_pFTPServiceCfg = std::make_unique<CBTFTPServiceCfg>();
  s.m_strbackupRestorePath = BackupRestorePath();

  const DWORD recordError = s.m_pDevCfg->Read();
  m_dwExtendedError = recordError;
  if (recordError != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::Initialize.  cfgDev.Read failed.");
    return stop(HEADSET_CONFIG_ERRORREADINGCONFIG);
  }
  s.m_contactAccess = ContactAccessOf(s.m_pDevCfg->m_dwHandsfreeCfg);
  s.m_defaultSkype = s.m_pDevCfg->m_dwDefaultAudio;
  CNotificationSoundsCfg sounds(s.m_pDevCfg->m_szKeyName);
  sounds.Read();  // a missing entry leaves both notifications off
  s.m_fNotifyAudio = sounds.m_dwNotify & 0x1;
  s.m_fNotifyVideo = (sounds.m_dwNotify >> 1) & 0x1;

  CBTGeneralCfg general;
  general.SetBaseKey(HKEY_LOCAL_MACHINE);
  general.Read();  // unreadable: the defaults, which leave calling numbers shown
  if (general.m_dwDisableCallNumberJP != 0 && GetUserGeoID(GEOCLASS_NATION) == kNationJapan) {
    s.m_pDevCfg->m_dwDisableCallNumber = 1;
    ZelTrace("DisableCallNumber = 1");
  } else {
    s.m_pDevCfg->m_dwDisableCallNumber = 0;
  }
  // A hive the user may not write (a non-administrator's machine hive) is no reason to stop:
  // the value is worked out again at every Initialize. The failure is traced, not hidden.
  if (const DWORD saved = s.m_pDevCfg->Save(); saved != ERROR_SUCCESS)
    ZelTraceErr("ZELConfig::Initialize.  cfgDev.Save failed.  Error = 0x%x", saved);

  const HWND window = CreateDeviceWindow();
  s.m_hDevNotificationWnd = window;
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_BTHPORT_DEVICE_INTERFACE;
  s.m_hDevNotify = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  MsRegisterDeviceNotification(window, &s.m_hBluetoothDevNotify, nullptr);

  GetVDPSourceStateFromAPI();
  api.SetOnVDPStatusCallback(VDPStatusChangeCallbackExt, userData);
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  DWORD activeSync = 0;
  api.BusGetActiveSyncState(bda, &activeSync);
  s.m_ActiveSyncState = activeSync == 0 ? ZEL_ITEM_STATE_DISCONNECTED : ZEL_ITEM_STATE_CONNECTED;
  api.SetOnActiveSyncStateCallback(ActiveSyncStateCallbackExt, userData);
  DisableAutomaticUIDisplay();

  s.m_initializeResult = m_dwLastError;
  ZelTrace("-ZELConfig::Initialize");
  return m_dwLastError;
}

// All four values are exchanged under one lock, so nobody holding it sees a new callback paired
// with old user data. The instance is marked initialized only after they are in place.
void ZELConfig::SetCallbacks(_OnServiceStatusChange onServiceStatusChange, const UserData& userData,
                             _onDeviceChange onDeviceChange, const UserData& deviceChangeUserData) {
  ZelTrace("+ZELConfig::SetCallbacks");
  {
    std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
    m_state->_onServiceStatusChange = std::move(onServiceStatusChange);
    m_state->_onServiceStatusChangeUserData = userData;
    m_state->_onDeviceChangeNotification = std::move(onDeviceChange);
    m_state->m_deviceChangeUserData = deviceChangeUserData;
  }
  m_state->m_fInitialized = true;
  ZelTrace("-ZELConfig::SetCallbacks");
}

ZEL_CONFIG_RETCODE ZELConfig::Uninitialize() {
  ZelTrace("+ZELConfig::Uninitialize");
  ZELConfigState& s = *m_state;
  // Shutdown is set before anything is released: every callback that comes later returns.
  s.m_fShutdown = true;
  if (s.m_hShutdownSignal != nullptr) SetEvent(s.m_hShutdownSignal);
  if (s.m_hEventDialupNotification != nullptr) SetEvent(s.m_hEventDialupNotification);
  if (s.m_hDialupThread != nullptr) {
    WaitForSingleObject(s.m_hDialupThread, INFINITE);
    CloseHandle(s.m_hDialupThread);
    s.m_hDialupThread = nullptr;
  }
  if (s.m_hEventDialupNotification != nullptr) {
    CloseHandle(s.m_hEventDialupNotification);
    s.m_hEventDialupNotification = nullptr;
  }
  // Callbacks that began before the shutdown finish before the SDK object goes.
  ConfigList().WaitForOtherPins(s.m_dwInstanceIndex);
  if (s.m_porvAPI != nullptr) {
    s.m_porvAPI->ClearAllCallbacks();
    s.m_porvAPI.reset();
  }
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s._onServiceStatusChange = nullptr;
    s._onServiceStatusChangeUserData.reset();
  }
  s.m_myBDA = 0;
  m_dwExtendedError = 0;
  if (s.m_hDevNotify != nullptr) {
    UnregisterDeviceNotification(s.m_hDevNotify);
    s.m_hDevNotify = nullptr;
  }
  if (s.m_hBluetoothDevNotify != nullptr) {
    MsUnregisterDeviceNotification(s.m_hBluetoothDevNotify, INVALID_HANDLE_VALUE);
    s.m_hBluetoothDevNotify = nullptr;
  }
  if (const HWND window = s.m_hDevNotificationWnd.exchange(nullptr); window != nullptr) DestroyWindow(window);
  s.m_fInitialized = false;
  s.m_initializeResult.reset();
  ConfigList().Remove(s.m_dwInstanceIndex, this);
  s.m_pOppServiceCfg.reset();
  s.m_pSyncServiceCfg.reset();
  s.m_pSyncAppCfg.reset();
  s.m_pPimCfg.reset();
  s.m_pDevCfg.reset();
  ZelTrace("-ZELConfig::Uninitialize");
  return CONFIG_SUCCESS;
}

void ZELConfig::Dispose() {
  if (m_state->m_fDisposed) return;
  m_state->m_fDisposed = true;
  CloseAmpfl();
  HidUninitialize();  // a caller that skipped it leaves no HID object behind
  if (m_state->m_hShutdownSignal != nullptr) {
    CloseHandle(m_state->m_hShutdownSignal);
    m_state->m_hShutdownSignal = nullptr;
  }
  ReleaseStackDownEvent();
}

// This setter and the two below replace one callback each under the lock SetCallbacks uses; unlike
// it, they do not mark the instance initialized.
void ZELConfig::SetOnDevicePairedCallback(_OnDevicePairedCallback callback) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_DevicePairedCallback = std::move(callback);
}

void ZELConfig::SetOnDevicePrePairedCallback(_OnDevicePrePairedCallback callback) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_DevicePrePairedCallback = std::move(callback);
}

void ZELConfig::SetCtrlShiftOneCallback(_OnCtrlShiftOneCallback callback) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_CtrlShiftOneCallback = std::move(callback);
}

}  // namespace orvapiM
