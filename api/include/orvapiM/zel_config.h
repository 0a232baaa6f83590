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
#include "orvapiM/zel_service_uuid.h"
#include "orvapiM/zel_types.h"

struct GUID;
struct tBT_SERVICE_INFO;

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
  std::uint32_t DialupNotificationThreadProcInternal();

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

 private:
  friend struct ZELConfigAccess;
  std::unique_ptr<ZELConfigState> m_state;
};

}  // namespace orvapiM
