// ZELConfig: the configuration object for one remote Bluetooth device. A caller constructs it
// with the device's address, calls Initialize, arms it with SetCallbacks, uses its members, and
// ends with Uninitialize and Dispose. Native callbacks find their instance through its index
// in the process-wide instance list, which stays valid for the life of the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvapiM/zel_callbacks.h"
#include "orvapiM/zel_pim_object.h"
#include "orvapiM/zel_service_uuid.h"
#include "orvapiM/zel_types.h"

struct GUID;
struct BLUETOOTH_ADDRESS_STRUCT;
struct tBT_SERVICE_INFO;
struct tagvObject;
struct RASENTRYW;

namespace orvapiM {

struct ZELConfigState;
struct ZELConfigAccess;

class ZELConfig {
 public:
  // The address in Windows Bluetooth order. The instance joins the instance list.
  explicit ZELConfig(BDAddress bda);
  // Completes what the caller left undone: Uninitialize while initialised, then Dispose.
  ~ZELConfig();
  ZELConfig(const ZELConfig&) = delete;
  ZELConfig& operator=(const ZELConfig&) = delete;

  // ---- Life cycle ----------------------------------------------------------------------------
  ZEL_CONFIG_RETCODE Initialize();
  // Stores the callbacks with their user data and arms the instance.
  void SetCallbacks(_OnServiceStatusChange onServiceStatusChange, const UserData& userData,
                    _onDeviceChange onDeviceChange, const UserData& deviceChangeUserData);
  // Disarms the instance and releases what Initialize made; always CONFIG_SUCCESS. Returns
  // when no callback of the instance runs on another thread and its dial-up thread has ended.
  ZEL_CONFIG_RETCODE Uninitialize();
  // Releases the handles the instance still holds after Uninitialize.
  void Dispose();
  // The instance's index: the user data its native callbacks carry.
  std::uint32_t InstanceIndex() const;

  // ---- Class-wide members ----------------------------------------------------------------------
  // Listeners of the gadget window: device updates, and adapter on/off.
  static void registerCallback(const _onDeviceUpdate& onDeviceUpdate);
  // Removes the first entry holding the same function; a callable without identity (a lambda)
  // is never equal to another entry, so it cannot be removed by value.
  static void removeCallback(const _onDeviceUpdate& onDeviceUpdate);
  static void registerSettingsCallback(const _onAdapterUpdate& onAdapterUpdate);
  static void removeSettingsCallback(const _onAdapterUpdate& onAdapterUpdate);
  // The gadget window raises the listeners above on device and stack server messages.
  static void initializeGadget();
  static void unInitializeGadget();
  // Whether the radio is enabled, from the radio-support library (true without it).
  static bool IsDeviceEnabled();
  static void Trace(bool fError, const std::u16string& text);

  // The instance the callbacks without user data address (set by the file-transfer members).
  static std::atomic<std::uint32_t> m_dwCurrentInstance;
  static std::atomic<std::uint32_t> m_dwCurrentFolderID;
  // The last known adapter-enabled state.
  static std::atomic<bool> m_fIsDeviceEnabled;

  void SetOnDevicePairedCallback(_OnDevicePairedCallback callback);
  void SetOnDevicePrePairedCallback(_OnDevicePrePairedCallback callback);
  void SetCtrlShiftOneCallback(_OnCtrlShiftOneCallback callback);
  void ODS(bool fError, const char* text);
  void ODS(bool fError, const std::u16string& text);

  // ---- Device identity, services and states -----------------------------------------------------
  std::u16string getDeviceName() const;
  std::u16string getComputerName() const;
  BDAddress getmyBDA() const;
  bool GetComputerBluetoothName();
  bool IsDeviceAuthenticated();
  bool IsBTAdapterEnabled();
  bool GetDeviceServices();
  bool isFTPInstalled() const;
  bool isOPPInstalled() const;
  bool isBIPInstalled() const;
  bool isHeadsetAudioGatewayInstalled() const;
  bool isHandsFreeInstalled() const;
  bool isHeadsetInstalled() const;
  bool isPIMSyncInstalled() const;
  bool isAudioSinkInstalled() const;
  bool isAudioSourceInstalled() const;
  bool isSyncMLInstalled() const;
  bool isVDPSourceInstalled() const;
  bool isPANInstalled() const;
  bool isNAPInstalled() const;
  bool isDialupInstalled() const;
  bool isMapInstalled() const;
  ZEL_ITEM_STATE getAGServiceState() const;
  ZEL_ITEM_STATE getHeadsetServiceState() const;
  ZEL_ITEM_STATE getStereoHeadsetServiceState() const;
  ZEL_ITEM_STATE getAudioSourceState() const;
  ZEL_ITEM_STATE getVDPSourceState() const;
  ZEL_ITEM_STATE getDialupConnectionState() const;
  ZEL_ITEM_STATE getLAPState() const;
  ZEL_ITEM_STATE getActiveSyncState() const;
  ZEL_ITEM_STATE getMapServiceState() const;
  // The stack server's state of the device's service: the class GUID with its first field
  // replaced by uuid, and the service's name.
  ZEL_ITEM_STATE GetServiceState(const Guid& guid, std::uint16_t uuid, const std::u16string& name);
  std::uint32_t DisableAutomaticUIDisplay();
  void CloseAmpfl();
  // The name of any device (low-energy ones through the stack adapter); empty, with
  // CONFIG_ERROR_GETTING_DEVICENAME in m_dwLastError, when it cannot be read.
  std::u16string getDeviceName(BDAddress bda);
  // From the device's class of device; ZEL_DEVICE_UNKNOWN when the class cannot be read.
  ZEL_DEVICE_TYPE GetDeviceType();
  bool IsDeviceTrusted();
  // The per-user trust mask, and the object-push file options that trust implies; the first
  // write that fails leaves its registry code in m_dwExtendedError (0 when all were stored).
  void SetDeviceTrust(bool fTrust);
  static bool BluetoothEnableRadio(bool fEnable);
  std::uint32_t IsBtRadioOn();
  bool IsWin7HelpEnabled();
  static std::uint32_t BTIsVersionPresent(std::uint8_t major, std::uint8_t minor);
  // The system's error of forgetting the device's pairing.
  std::uint32_t RemoveDevice();
  // Paired or remembered devices, without inquiry, in the order the system lists them.
  static std::vector<BDAddress> FindDeviceAddrs();
  // Whether the peer is an iOS device; looked up once per instance.
  bool IsPeeriOS();
  // Through the radio filter device, whose handle stays open until CloseAmpfl or Dispose.
  bool SetDiscoverable(bool fEnable);
  // Address: 64-bit (least significant byte first) to six bytes (most significant first) and
  // back; class of device: 32-bit to three bytes and back (only the low three bytes written).
  static void BthAddrToBDA(std::uint8_t* bda, BDAddress btha);
  static void BDAToBthAddr(BDAddress* btha, const std::uint8_t* bda);
  // The internal form, so that members using the system's address record keep reaching it.
  static void BDAToBthAddr(BLUETOOTH_ADDRESS_STRUCT* btha, const std::uint8_t* bda);
  static void BthCodToDC(std::uint8_t* dc, std::uint32_t bthc);
  static void DCToBthCod(const std::uint8_t* dc, std::uint32_t* bthc);
  // The battery level is 0 unless the service is connected.
  ZEL_ITEM_STATE GapGetConnectionStats(const Guid& guid, std::uint16_t uuid, const std::u16string& name,
                                       std::uint32_t* battery);
  // The service's name comes from the device's SDP records; an all-zero GUID asks nothing.
  ZEL_ITEM_STATE GetConnectionStats(const Guid& guidService, std::uint16_t uuidService);
  // Of the audio gateway service; kept in the instance.
  std::uint32_t GapGetBatteryLevel();
  static GUID* ToGUID(GUID* out, const Guid& guid);
  // Switch the automatically started services off, and back on. Every service a StopServices
  // switched off comes back at the next StartServices, however many StopServices ran.
  void StopServices();
  void StartServices();
  // The system's Bluetooth control panel's own texts; empty when they cannot be read.
  std::u16string GetAddaBluetoothDeviceString();
  std::u16string GetShowBluetoothDevicesString();
  std::u16string GetOpenBluetoothSettingsString();
  std::u16string GetTurnBluetoothAdapterOnString();
  std::u16string GetTurnBluetoothAdapterOffString();
  // The string an "@library,-id" value under HKLM\szLibName names, into szBuf (cbBuf
  // characters, always terminated, empty when nothing was loaded). 0, or the registry or
  // system error.
  std::uint32_t BT_LoadStringFromLibrary(const char16_t* szLibName, const char16_t* szKeyName, char16_t* szBuf,
                                         std::uint32_t cbBuf);
  std::int32_t GetDeviceIconIndex() const;
  std::int32_t GetLocalDeviceIconIndex() const;
  std::u16string GetDeviceIconFilename();
  std::u16string GetLocalDeviceIconFilename();
  // The help topic of the device's type in the system's help pane.
  void ShowHelp();
  // Starts the package's device program for the device.
  void launchDeviceUI();
  // The system's selection dialog, offering only devices not yet paired; CONFIG_SUCCESS.
  static ZEL_CONFIG_RETCODE ConnectToAnotherDevice();
  // The tray program's wait window: shown with a resource string (0: the default), closed.
  void TellZelTrayToDisplayWaitDialog(std::uint32_t id);
  void TellZelTrayToCloseWaitDialog();
  // Signals the event the send flow waits on.
  void SetUICloseEvent();

  // ---- Device window events ---------------------------------------------------------------------
  void DeviceChangeNotification();
  void PowerBroadcastNotification();
  void OnDevicePairedCallback();
  void OnDevicePrePairedCallback();

  // ---- Audio and HID ----------------------------------------------------------------------------
  bool GetAGServiceNameAndId();
  bool GetHeadsetServiceNameAndId();
  bool GetStereoHeadsetServiceNameAndId();
  bool GetAudioSourceServiceNameAndId();
  ZEL_ITEM_STATE GetVDPSourceStateFromAPI();
  void SetOnHidDeviceConnectDisconnectCallback(_OnHidConnectDisconnectCallback callback, const UserData& userData);
  bool ConnectHid();
  void DisconnectHid();
  // The stack server's HID role state, registered as it is (its user data is the index).
  static void HidDeviceStateChangeCallback(void* pUserData, std::uint8_t* bda, std::uint32_t status,
                                           std::int64_t llInterruptChannel);

  // Audio connections. Each runs when the role's state allows it (else it makes no request and
  // answers its success value); without the instance's SDK object it makes no request, changes
  // no state and answers its failure value with ORV_ERROR_NOT_CONNECTED in m_dwExtendedError.
  ZEL_CONFIG_RETCODE ConnectMonoHeadset();
  ZEL_CONFIG_RETCODE DisconnectMonoHeadset();
  ZEL_CONFIG_RETCODE ConnectStereoHeadset();
  ZEL_CONFIG_RETCODE DisconnectStereoHeadset();
  ZEL_CONFIG_RETCODE StartComputerSpeakerPhone();
  ZEL_CONFIG_RETCODE StopComputerSpeakerPhone();
  ZEL_CONFIG_RETCODE ConnectAudioSource();
  ZEL_CONFIG_RETCODE DisconnectAudioSource();
  ZEL_CONFIG_RETCODE ConnectVDPSource();
  ZEL_CONFIG_RETCODE DisconnectVDPSource();
  // Whether any device has audio source and gateway connected / audio sink or hands-free.
  bool IsAVorHFConnected();
  bool IsStereoConnected();
  // Contact access, default application and notifications into the device record and the
  // notification entry: HEADSET_CONFIG_SUCCESS, or HEADSET_CONFIG_ERRORREADINGCONFIG with the
  // registry's error in m_dwExtendedError when the record cannot be read or either save fails.
  ZEL_CONFIG_RETCODE SaveMonoHeadsetConfig();
  ZEL_CONFIG_RETCODE SaveStereoHeadsetConfig();
  // Kept in the instance until a save member stores them.
  ZEL_CONFIG_RETCODE SetDefaultSkypeApplication(std::uint32_t value);
  ZEL_CONFIG_RETCODE SetAudioNotification(std::uint32_t value);
  ZEL_CONFIG_RETCODE SetVisualNotification(std::uint32_t value);
  ZEL_CONFIG_RETCODE SetContactAccess(ZEL_HEADSET_CONTACT_ACCESS access);
  std::uint32_t GetDefaultSkypeApplication() const;
  std::uint32_t GetAudioNotification() const;
  std::uint32_t GetVisualNotification() const;
  ZEL_HEADSET_CONTACT_ACCESS GetContactAccess() const;
  ZEL_CONFIG_RETCODE SetSCMSSetting(std::uint32_t value);
  std::uint32_t GetSCMSSetting() const;
  std::uint32_t IsSCMSVisible() const;
  // Values of the device record, read afresh each time. The setters answer false, having
  // changed and saved nothing, when the instance has no record object or the record cannot be
  // read; false with the registry's error in m_dwExtendedError when the save fails.
  bool GetAllowHFCalls();
  bool SetAllowHFCalls(bool allow);
  bool UpdateSupportedAudioService(std::uint32_t value);
  bool NeedSCO(std::uint32_t value);
  std::uint32_t GetNeedSCO();

  // ---- HID role (zel_config_hid.cpp) -------------------------------------------------------------
  // The stack server's "HID Device" state of this device, or of any device.
  bool IsHidServiceConnected(bool bAnyDevice);
  // Makes the instance's HID object, handing it the channel of a connection already reported.
  void HidInitialize();
  // Disconnects and destroys the HID object.
  void HidUninitialize();
  // Keys and mouse towards the connected host, through the HID object.
  void SendChar(std::uint8_t ch, bool bSendVirtKeys, bool bNeedsShift);
  bool SendAltKey(bool bAltDown, std::uint8_t ch, bool bKeyDown);
  bool SendWindowsKey(bool bWinDown, std::uint8_t ch, bool bKeyDown);
  // Nothing towards an iOS peer.
  void SendMouse(std::uint8_t button_state, std::uint8_t dx, std::uint8_t dy, std::uint8_t dw);
  // The radio simulates a keyboard while set (process-wide).
  bool SetAsKeyboard();
  void UnsetKeyboard();
  // "PairedAsHID" of the device record (0 without a record object); the setters save it.
  std::uint32_t IsPairedAsHid();
  bool SetPairAsHid();
  bool UnsetPairAsHid();
  // The machine's "EnableHIDDevice" General setting is non-zero.
  bool IsHidDeviceAllowed();
  void OnCtrlShiftOneCallback();
  // One low-level keyboard hook for the process, running on the installing thread while it
  // pumps; a second install keeps the first. True (a failure is traced).
  bool InstallKeyboardHook();
  void UninstallKeyboardHook();
  // The hook's procedure: nCode, the key message, and the KBDLLHOOKSTRUCT's address. Keys reach
  // the current instance's host only while it is HID-connected and its HID role is active.
  static std::intptr_t KeyboardProc(int nCode, std::uintptr_t wParam, std::intptr_t lParam);

  // ---- Voice recognition (zel_config_vr.cpp) -----------------------------------------------------
  bool IsVRSkypeIntegrationEnabled();
  // Store "VoiceRecognitionEnabled", then ask the stack to reload its configuration; the
  // reset callback follows once. False, with nothing asked, when the record cannot be read
  // or saved or the instance has no SDK object.
  bool EnableVRSkypeIntegration();
  bool DisableVRSkypeIntegration();
  // Raised with _onVRResetConfigUserData when the stack has reloaded its configuration.
  void SetOnVRResetConfigCallback(_onVRResetConfigCallback callback);
  void VRResetConfigCallback();

  // ---- Members the native callbacks reach (addresses six bytes, most significant first) --------
  void HSPStateChangeCallback(const std::uint8_t* bda, const std::uint8_t* devClass, const std::uint8_t* bdName,
                              std::uint32_t handle, std::uint32_t status);
  void LocalServiceStateChangedCallback(const tBT_SERVICE_INFO* serviceInfo);
  void VDPStatusChangeCallback(std::uint32_t status, const std::uint8_t* bda);
  void LapStateChangeCallback(const std::uint8_t* bda, const std::uint8_t* devClass, const std::uint8_t* bdName,
                              const GUID* service, std::uint16_t comPort, std::uint32_t error);
  void ActiveSyncStateCallback(const std::uint8_t* bda, std::uint32_t state);
  void MAPStateChangeCallback(const std::uint8_t* bda, const std::uint8_t* devClass, const std::uint8_t* bdName,
                              std::int32_t handle, std::int32_t status);
  void SetOnMAPStatusChangedCallback(_onMAPStateChangeCallback callback, const UserData& userData);

  // ---- Message access, SMS and low energy (zel_config_map.cpp, zel_config_sms.cpp, zel_config_le.cpp)
  // The SDK's answers pass through: the flags are true when the SDK answered 0.
  ZEL_CONFIG_RETCODE MAPConnectMessageServer();
  bool MAPDisconnectMessageServerBDA();
  bool MAPDisconnectMessageServer(std::int32_t lHandle);
  bool MAPSetNotification(std::int32_t lHandle, std::int32_t bEnable);
  bool MAPDownloadMessage(std::int32_t lHandle, std::int32_t bUnread);
  bool MAPReadMessage(std::int32_t lHandle, std::int32_t lIndex);
  bool MAPDeleteMessage(std::int32_t lHandle, std::int32_t lIndex, std::int32_t lType, std::int32_t lValue);
  bool MAPSendMessage(std::int32_t lHandle, const std::u16string& recipient, const std::u16string& textMessage);
  bool MAPSetFolder(std::int32_t lHandle, const std::u16string& folder);
  // Raised on SDK threads, also while the instance is not armed (not while it shuts down).
  std::uint32_t SetOnMAPMsgNotifyCallback(_onMAPMsgNotifyCallback callback, const UserData& userData);
  std::uint32_t SetOnMAPReadMsgCompleteCallback(_onMAPReadMsgCompleteCallback callback, const UserData& userData);
  void MAPMsgNotifyCallback(std::int32_t lHandle, std::int32_t lStatus, std::int32_t lValue1, std::int32_t lValue2,
                            const char* lpSender);
  void MAPReadMsgCompleteCallback(std::int32_t lHandle, std::int32_t lIndex, const char* lpSender,
                                  const char16_t* lpMsg, const char* lpTime, const char* lpName,
                                  std::int32_t lMsgStatus);
  // "ConnectMapAtStartup" of the device record; m_dwExtendedError takes the read's result.
  void MAPSaveConfig(std::uint32_t bConnect);
  // SMS is enabled, the device is a cellular or smart phone, and its "SmsSupported" is 0 or 1.
  bool ShowSmsUI();
  // Opens the SMS editor for the phone (through its shortcut from Windows 7 on). 0; SMS_ERROR_CONNECT
  // when support is unknown and the phone cannot be asked; SMS_NOT_SUPPORTED when it says no.
  ZEL_CONFIG_RETCODE LaunchSmsUI();
  void TermidateSmsUI();
  void MapDeleteLink();
  bool IsGATT();
  bool IsProximityLockAllowed();
  bool IsProximityUnlockAllowed();
  bool IsFindMeSupported();
  // Starts the Find-Me alert; a failure shows "Alert does not work!" and answers false.
  bool SendFindMeAlert();
  // The Battery Level characteristic's first byte (0 for an empty value), or 1359.
  std::uint32_t ProxGetBatteryLevel();
  // The device's USB printer port ("USB001": base name and decimal port number) into the
  // buffer (at least 128 characters); untouched when no printer interface of the device matches.
  void getPrinterPort(char16_t* lpszPrinterPort);
  // The properties dialog of each local printer on that port.
  void ShowPrinterProperties();
  std::uint32_t DialupNotificationThreadProcInternal();

  // ---- File transfer (zel_config_ftp*.cpp) ------------------------------------------------------
  // Lists the folder (0xFFFFFFFF: the root; the device's folder manager is made when there is
  // none) and later raises refreshCallback with its folders. 0, or FOLDER_ENUM_FAILED.
  ZEL_CONFIG_RETCODE GetFolderEnumeration(std::uint32_t dwCurrentFolderID, _onFTPRefresh refreshCallback,
                                          const UserData& userData);
  // Sends the local files and folders into the folder and later raises sendCompletionCallback
  // with the send's result. 0, FOLDER_ENUM_FAILED or FTP_SEND_FAILED.
  ZEL_CONFIG_RETCODE SendFilesToDestination(std::uint32_t destFolderID,
                                            const std::vector<std::u16string>& fileAndfolderNames,
                                            _onFTPSendCompletion sendCompletionCallback, const UserData& userData);
  void RefreshCallback();
  void FTPSendCompleteCallback();
  // The file browser's queue-empty hook: the instance that started the last listing or send.
  static void RefreshCb();
  static void SendCompleteCb();
  // The folder the file-transfer, object-push and imaging services share; null sets "".
  std::u16string GetRootFolder();
  void SetRootFolder(const char16_t* strRootFolder);
  ZEL_CONFIG_RETCODE ReadFileExchangeSettings();
  ZEL_CONFIG_RETCODE WriteFileExchangeSettings();
  // Hands the quoted paths of strFileList to the package's send-to program and waits until it
  // ends or SetUICloseEvent. 0, or ERROR_CREATE_TEMPFILE.
  ZEL_CONFIG_RETCODE SendFileToDevice(const std::u16string& strFileList);
  ZEL_CONFIG_RETCODE BrowseDeviceFiles();

  // ---- PIM settings -------------------------------------------------------------------------------
  ZEL_CONFIG_RETCODE GetAvailablePIMs();
  // Per phone store: PIM display names, PIM ids, folder names, folder paths and whether the
  // user may choose the folder (1 or 0); entries of one store stand at the same positions.
  std::vector<std::u16string> m_PhoneStorePIMs, m_CalendarStorePIMs, m_MessageStorePIMs, m_NotesStorePIMs;
  std::vector<std::uint32_t> m_PhoneStorePIMIDs, m_CalendarStorePIMIDs, m_MessageStorePIMIDs, m_NotesStorePIMIDs;
  std::vector<std::u16string> m_PhoneStoreFolders, m_CalendarStoreFolders, m_MessageStoreFolders, m_NotesStoreFolders;
  std::vector<std::u16string> m_PhoneStoreFolderPaths, m_CalendarStoreFolderPaths, m_MessageStoreFolderPaths,
      m_NotesStoreFolderPaths;
  std::vector<std::uint32_t> m_PhoneFolderSelectionAllowed, m_CalendarFolderSelectionAllowed,
      m_MessageFolderSelectionAllowed, m_NotesFolderSelectionAllowed;

  // ---- PIM transfer and backup (zel_config_pim_*.cpp, zel_config_backup.cpp) ----------------------
  // Before Initialize and after Uninitialize the settings members answer 0 and change nothing.
  // Accepted object types: the SYNC application entry in memory.
  std::uint32_t GetAcceptBizCards() const;
  std::uint32_t GetAcceptCalendarItems() const;
  std::uint32_t GetAcceptEmailMessages() const;
  std::uint32_t GetAcceptNotes() const;
  void SetAcceptBizCards(std::uint32_t value);
  void SetAcceptCalendarItems(std::uint32_t value);
  void SetAcceptEmailMessages(std::uint32_t value);
  void SetAcceptNotes(std::uint32_t value);
  // The PIM id per object type: the PIM settings in memory.
  std::uint32_t GetBizCardPim() const;
  std::uint32_t GetCalendarPim() const;
  std::uint32_t GetEmailMessagesPim() const;
  std::uint32_t GetNotesPim() const;
  void SetBizCardPim(std::uint32_t pim);
  void SetCalendarPim(std::uint32_t pim);
  void SetEmailMessagesPim(std::uint32_t pim);
  void SetNotesPim(std::uint32_t pim);
  // m_dwLastError; a registry failure sets HEADSET_CONFIG_ERRORREADINGCONFIG with the error in
  // m_dwExtendedError.
  ZEL_CONFIG_RETCODE ReadSyncSessionSettings();
  ZEL_CONFIG_RETCODE WriteSyncSessionSettings();
  ZEL_CONFIG_RETCODE SaveOppServiceSettings();
  // The device's accept values once its PIM sync is initialised, else the object-push ones.
  ZEL_CONFIG_RETCODE ReadPIMSyncSettings();
  // Marks the device's PIM sync initialised with the accept values and gives PIM 3 the folders
  // the lists hold for it.
  ZEL_CONFIG_RETCODE WritePIMSyncSettings();
  // The display name of a PIM for a store; empty for an unknown PIM.
  std::u16string GetPIMText(std::uint32_t pim_id, std::uint32_t store_id);
  std::uint32_t BT_GetWindowsMailNameFromSystem(char16_t* szBuf, std::uint32_t cbBuf);
  // Hands the object data (the first cbBuffer bytes of buffer) to the PIM interface library;
  // the files it wrote are appended to Files. 0 or SAVE_PIM_ERROR.
  ZEL_CONFIG_RETCODE SavePIMObjectsToFiles(std::uint32_t dsFormat, const std::vector<std::uint8_t>& buffer,
                                           std::uint32_t cbBuffer, std::vector<std::u16string>& Files);
  // Every contact (calendar entry) of the file reaches the callback, on this thread, while the
  // parse runs; the object is valid only inside the callback. 0, PARSE_OPEN_FILE_ERROR,
  // PARSE_VCARD_ERROR / PARSE_VCAL_ERROR.
  ZEL_CONFIG_RETCODE ParseVCard(const std::u16string& strPath, _ObjectParseCallback callback,
                                const UserData& userData);
  ZEL_CONFIG_RETCODE ParseVCAL(const std::u16string& strPath, _ObjectParseVCalCallback callback,
                               const UserData& userData);
  void OnObjectCallback(int store_id, tagvObject* pObject, int status);
  // 0, SYNC_ERROR_START_SYNC or SYNC_ERROR_SYNC_BUSY.
  ZEL_CONFIG_RETCODE StartPIMSync(bool fSyncNotes, bool fSyncContact, bool fSyncEmail, bool fSyncCalendar);
  ZEL_CONFIG_RETCODE AbortPIMSync();
  ZEL_CONFIG_RETCODE SetOnSyncProgressCallback(_onSyncProgressCallback callback, const UserData& userData);
  ZEL_CONFIG_RETCODE SetOnSyncSynchronizeCallback(_onSyncSynchronizeCallback callback, const UserData& userData);
  ZEL_CONFIG_RETCODE SetOnSyncAbortCallback(_onSyncAbortCallback callback, const UserData& userData);
  ZEL_CONFIG_RETCODE SetOnSyncObjectCallback(_onSyncObjectCallback callback, const UserData& userData);
  void OnSyncProgressCallback(const std::uint8_t* bda, std::int32_t lDataType, std::int32_t lCurrent,
                              std::int32_t lTotal, std::int32_t lError);
  void OnSyncSynchronizeCallback(const std::uint8_t* bda, std::int32_t lError);
  void OnSyncAbortCallback(std::int32_t lError);
  void OnSyncObjectCallback(std::int32_t lDataType, std::int32_t lAction, const char16_t* pszName);
  // What the last GetBackupObjectTypes found.
  bool canBackupContacts() const;
  bool canBackupCalendar() const;
  bool canBackupNotes() const;
  bool canBackupEmail() const;
  std::u16string getBackupRestorePath() const;
  // The session folder of the last BackupDevice ("" before one made it).
  std::u16string getBackupSessionPath() const;
  ZEL_CONFIG_RETCODE GetBackupObjectTypes();
  // Backs the phone up into <backup root><device name>-YYYYMMDD-HHMM (pb and cal below it) and
  // returns when the backup has ended; the callbacks come on other threads meanwhile. A failed
  // backup removes only the folder this call made.
  ZEL_CONFIG_RETCODE BackupDevice(_BackupStatus statusCallback, _BackupObjectStatus objectCallback,
                                  const UserData& userData, bool fbackupNotes, bool fbackupContact, bool fbackupEmail,
                                  bool fbackupCalendar);
  // From another thread while BackupDevice runs.
  ZEL_CONFIG_RETCODE AbortBackupDevice();
  void FinishBackupEvent();
  ZEL_CONFIG_RETCODE StartRestoreDevice();
  ZEL_CONFIG_RETCODE RestoreDevice(const std::u16string& strRestoreObjectPath);
  ZEL_CONFIG_RETCODE StopRestoreDevice();
  void BackupRestoreStatusChange(std::uint32_t dwObjectType, std::uint32_t nCurrent, std::uint32_t nTotal);
  void BackupRestoreObjectCallback(std::uint32_t dwobjectType, std::uint32_t nAction, const char16_t* szName);
  // Creates every missing level of the Windows path; whether it is a folder now.
  bool BtCreateDirectory(const char16_t* strFolderName);

  // ---- Dial-up, LAN access and ActiveSync (zel_config_dialup*.cpp, zel_config_lap_bus.cpp,
  // zel_config_internet.cpp) ------------------------------------------------------------------------
  // Connects through the device's dial-up service: the phone is queried over its modem, the
  // access points of its network are tried from the provider database, and the entry is
  // dialled; the callback answers whether to switch to manual configuration when nothing
  // worked. Blocks until the dial has ended; _onServiceStatusChange comes once at the start and
  // once at the end. CONFIG_SUCCESS, CONFIG_ERROR_GETTING_DEVICENAME, DIALUP_ERROR_CONFIGURING_ENTRY,
  // DIALUP_ERROR_CONNECT or DIALUP_ERROR_DIALING (the RAS error in m_dwExtendedError).
  ZEL_CONFIG_RETCODE ConnectToInternet(_onDialupDisableAutoConnectConfirm dialupDisableAutoConnectCallback,
                                       const UserData& userData);
  // Whether the device (six bytes, most significant first) is known as a CDMA phone; with
  // bSaveNew it becomes one.
  bool check_CDMA_DEVICES(const std::uint8_t* bd_addr, bool bSaveNew);
  // Hangs the connection up when connected; always 0.
  std::uint32_t DisconnectFromInternet();
  // Opens the modem's property sheet in the device manager; always 0.
  std::uint32_t ConfigureModem();
  bool IsEnableManualConfiguration();
  void EnableManualConfiguration(bool bEnable);
  // The answer of the apps bridge's question (0 when it gives none); hWndOwner is a window handle.
  std::uint32_t AskAboutManualConfiguration(std::uintptr_t hWndOwner);
  // Voice-dials the number (bDial non-zero) or hangs up over the phone's modem, in the
  // disconnected state only: 0, DIALUP_ERROR_CONNECT, PHONE_DIAL_ERROR or FEATURE_NOT_SUPPORTED.
  ZEL_CONFIG_RETCODE DialNumber(const std::string& szNumber, std::int32_t bDial);
  ZEL_CONFIG_RETCODE ConnectLAP();
  ZEL_CONFIG_RETCODE DisconnectLAP();
  ZEL_ITEM_STATE getLAPServiceState();
  bool IsBUSSupported(std::uint32_t* features);
  bool IsBUSActiveSyncSupported();
  bool IsActiveSyncInstalled();
  // Moves the device-center program to the Bluetooth port unless it is there already.
  void SetActiveSyncComPort();
  // Blocks up to 15 s for the stack's answer and up to 30 s for the device-center window.
  ZEL_CONFIG_RETCODE BUSStartActiveSync();
  ZEL_CONFIG_RETCODE BUSStopActiveSync();
  void BUSResponseCallback(const std::uint8_t* bda, std::uint32_t response);

  // ---- Results ------------------------------------------------------------------------------------
  ZEL_CONFIG_RETCODE m_dwLastError = HEADSET_CONFIG_SUCCESS;
  // The last system, registry or stack server code behind m_dwLastError.
  std::uint32_t m_dwExtendedError = 0;
  UserData _onVRResetConfigUserData;

 protected:
  bool GetPANServiceNameAndId();
  std::u16string GetConnectionEntryName();
  bool isconnectionActive(const std::u16string& entry);
  void SetDunConnectionState(bool connStatus);
  std::uint32_t GetDunConnectionState();
  // Dial-up internals (zel_config_dialup*.cpp): RAS error codes, entries as heap copies the
  // caller frees with free(), port numbers 0 when none.
  std::uint32_t createEntry(const std::u16string& entryName, const std::u16string& deviceName);
  bool configRasEntry(const std::u16string& entryName, const std::u16string& modemName);
  RASENTRYW* getRasEntry(const std::u16string& entryName, std::uint32_t* length);
  std::uint32_t getPortNumber(const std::uint8_t* bda, const GUID& classGuid, const std::u16string& prefix,
                              std::u16string* friendlyName);
  bool getDeviceInstancePath(const std::uint8_t* bda, const GUID& classGuid, const std::u16string& prefix,
                             std::u16string* instancePath);
  // 0 connected, -1 dial failed (the RAS error in *rasError), 21 entry or credentials failure.
  std::int32_t rasDial(const std::u16string& entryName, const std::u16string& user, const std::u16string& password,
                       const std::u16string& number, std::uint32_t* rasError);
  std::int32_t rasDial_modem(const std::u16string& entryName, std::uint32_t* rasError);
  std::int32_t rasDial_manual(const std::u16string& entryName, std::uint32_t* rasError, std::uintptr_t owner);
  void StartDeviceFTPFolder();
  // The shell folder's key name under HKCU "...\\Explorer\\CLSID" whose ZelBdAddr is the six-byte
  // bda, into szUUID (at least 261 characters; emptied when none is found).
  bool GetDeviceShellUUID(const std::uint8_t* bda, char16_t* szUUID);
  // Empties and removes a folder below the backup root, through the setup library.
  void RemoveFolderRecursive(const std::u16string& strbackupPath);

 private:
  friend struct ZELConfigAccess;
  std::unique_ptr<ZELConfigState> m_state;
};

}  // namespace orvapiM
