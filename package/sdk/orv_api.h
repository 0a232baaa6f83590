// The stack server SDK client object COrvAPI, its result codes, records and callback types.
// Each user makes its own object, connects it, registers callbacks, and clears them before destroying it.
#pragma once

#include <cstddef>
#include <memory>

#include "package/sdk/orv_api_ftp.h"
#include "package/sdk/orv_api_map.h"
#include "package/sdk/orv_api_sync.h"
#include "platform/base/win_types.h"

// ---- Addresses and names as the SDK passes them ----------------------------------------------

inline constexpr size_t ORV_BD_ADDR_LEN = 6;
inline constexpr size_t ORV_DEV_CLASS_LEN = 3;
inline constexpr size_t ORV_BD_NAME_LEN = 248;
// Six bytes, most significant first.
using BD_ADDR = BYTE[ORV_BD_ADDR_LEN];
// Byte 0 holds bits 16 to 23 of the class of device, byte 1 bits 8 to 15, byte 2 bits 0 to 7.
using DEV_CLASS = BYTE[ORV_DEV_CLASS_LEN];
// UTF-8, NUL-terminated.
using BD_NAME = BYTE[ORV_BD_NAME_LEN];

// FF:FF:FF:FF:FF:FF in the state queries: any device.
inline constexpr BYTE ORV_ANY_DEVICE[ORV_BD_ADDR_LEN] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// ---- Results ------------------------------------------------------------------------------------

// 0 for success; failures have the form 0x81xxxxxx, except the connection result 79.
using OrvRc = DWORD;

inline constexpr OrvRc ORV_SUCCESS = 0;
// ConnectToServer: the stack server is not running.
inline constexpr OrvRc ORV_SERVER_NOT_RUNNING = 79;
inline constexpr OrvRc ORV_ERROR_GENERAL = 0x81000001;
// The object has no connection to the stack server: never made, refused, or lost when the
// server went down (an object connected with reconnection gets it back when the server resumes).
inline constexpr OrvRc ORV_ERROR_NOT_CONNECTED = 0x81000002;
inline constexpr OrvRc ORV_ERROR_INVALID_PARAMETER = 0x81000003;
inline constexpr OrvRc ORV_ERROR_NOT_SUPPORTED = 0x81000004;
// The link or request is already there.
inline constexpr OrvRc ORV_ERROR_BUSY = 0x81000005;
inline constexpr OrvRc ORV_ERROR_CONNECTION_FAILED = 0x81000006;
// No local radio, or it is switched off.
inline constexpr OrvRc ORV_ERROR_NO_RADIO = 0x81000007;
inline constexpr OrvRc ORV_ERROR_NO_RESOURCES = 0x8100000E;
// The connection is being made (LAP state callback).
inline constexpr OrvRc ORV_ERROR_PENDING = 0x81000013;
inline constexpr OrvRc ORV_ERROR_DEVICE_UNKNOWN = 0x81000101;
inline constexpr OrvRc ORV_ERROR_SERVICE_NOT_FOUND = 0x81000102;
// A disconnect found no such link.
inline constexpr OrvRc ORV_ERROR_SERVICE_NOT_CONNECTED = 0x81000103;
// The link to the device went down or could not be made (status and discovery callbacks).
inline constexpr OrvRc ORV_ERROR_NO_LINK = 0x81000181;
inline constexpr OrvRc ORV_AUDIO_DEMAND_HEADSET_NOT_CONNECTED = 0x810001D2;

// Status values of the VDP status callback.
inline constexpr OrvRc ORV_VDP_STATUS_CONNECTED = 77;
inline constexpr OrvRc ORV_VDP_STATUS_DISCONNECTED = 78;

// Application and service states (GapGetApplicationState, GapGetServiceState, record states).
inline constexpr DWORD ORV_APP_STATE_DISCONNECTED = 1;
inline constexpr DWORD ORV_APP_STATE_CONNECTED = 2;
inline constexpr DWORD ORV_APP_STATE_CONNECTING = 3;
inline constexpr DWORD ORV_APP_STATE_DISCONNECTING = 4;

// VdpGetState states.
inline constexpr DWORD ORV_VDP_STATE_IDLE = 0;
inline constexpr DWORD ORV_VDP_STATE_CONNECTED = 3;
inline constexpr DWORD ORV_VDP_STATE_STREAMING = 5;
inline constexpr DWORD ORV_VDP_STATE_SUSPENDED = 6;

// Stack state callback values.
inline constexpr DWORD ORV_STACK_STATE_DOWN = 0;
inline constexpr DWORD ORV_STACK_STATE_UP = 1;

// GapGetAvailableServicesEx flags: fill each record's state and connection data.
inline constexpr DWORD ORV_SERVICES_WITH_STATE = 2;

// PerformVROperation operations (the public ZEL_VR_OPERATIONS values).
inline constexpr DWORD ORV_VR_FIRST_OPERATION = 1;
inline constexpr DWORD ORV_VR_LAST_OPERATION = 5;

// ---- Records --------------------------------------------------------------------------------------

inline constexpr size_t ORV_SERVICE_NAME_LEN = 101;
inline constexpr size_t ORV_SDP_ATTRIBUTES_LEN = 2001;
inline constexpr size_t ORV_SERVICE_DATA_LEN = 248;
inline constexpr size_t ORV_CONNECTION_DATA_LEN = 48;
// The service lists the callers keep hold at most this many records.
inline constexpr DWORD ORV_MAX_SERVICE_RECORDS = 32;

#pragma pack(push, 1)

// One service of a remote device.
struct tBT_SERVICE_INFO {
  DWORD dwServiceHandle;
  char szServiceName[ORV_SERVICE_NAME_LEN];  // UTF-8, NUL-terminated
  GUID guidServiceClass;  // a 16-bit class on the Bluetooth base UUID
  // The SDP attributes: a 16-bit little-endian length of the element list, then the elements.
  // Element: 16-bit little-endian attribute id, 16-bit little-endian descriptor (SDP type in
  // the high 4 bits, value length in the low 12), then the value, at least 4 bytes (integers
  // and 16/32-bit UUIDs little-endian; 128-bit UUIDs and texts as sent). Sequences (6) and
  // alternatives (7) carry a 16-bit little-endian length and their elements (attribute id 0)
  // in place of the value. Malformed attributes and those that do not fit are left out.
  BYTE abSdpAttributes[ORV_SDP_ATTRIBUTES_LEN];
  DWORD dwState;  // ORV_APP_STATE_*; 0 when the list was asked for without state
  DWORD dwBipFeatures;  // 0 from the SDK; the callers' merged list fills it for imaging
  BD_ADDR bdAddr;
  BYTE abServiceData[ORV_SERVICE_DATA_LEN];  // the remote device's name, UTF-8, NUL-terminated
  char szConnectionData[ORV_CONNECTION_DATA_LEN];  // e.g. the COM port name of a serial link
  WORD wPsm;  // the service's own L2CAP PSM, 0 when it has none
  BYTE bRfcommChannel;  // its RFCOMM server channel, 0 when it has none

  // Every byte zero, the address too: a record is never handed on with stale bytes.
  tBT_SERVICE_INFO();
};

// Statistics of one connected service.
struct tBT_CONN_STATS {
  WORD wConnected;  // non-zero while the service is connected
  WORD wBatteryLevel;  // percent, as the device reports it
  DWORD adwReserved[4];  // not measured; always 0
};

// One active connection (GapGetActiveConnections).
struct tBT_CONNECTION_INFO {
  char szServiceName[ORV_SERVICE_NAME_LEN];
  GUID guidServiceClass;
  BD_ADDR bdAddr;
  BD_NAME bdName;
  DEV_CLASS devClass;
  WORD wConnectionHandle;
  BYTE bState;  // ORV_APP_STATE_*
};

#pragma pack(pop)

static_assert(sizeof(tBT_SERVICE_INFO) == 2435);
static_assert(offsetof(tBT_SERVICE_INFO, szServiceName) == 4);
static_assert(offsetof(tBT_SERVICE_INFO, guidServiceClass) == 105);
static_assert(offsetof(tBT_SERVICE_INFO, abSdpAttributes) == 121);
static_assert(offsetof(tBT_SERVICE_INFO, dwState) == 2122);
static_assert(offsetof(tBT_SERVICE_INFO, dwBipFeatures) == 2126);
static_assert(offsetof(tBT_SERVICE_INFO, bdAddr) == 2130);
static_assert(offsetof(tBT_SERVICE_INFO, abServiceData) == 2136);
static_assert(offsetof(tBT_SERVICE_INFO, szConnectionData) == 2384);
static_assert(offsetof(tBT_SERVICE_INFO, wPsm) == 2432);
static_assert(offsetof(tBT_SERVICE_INFO, bRfcommChannel) == 2434);
static_assert(sizeof(tBT_CONN_STATS) == 20);
static_assert(offsetof(tBT_CONN_STATS, wConnected) == 0);
static_assert(offsetof(tBT_CONN_STATS, wBatteryLevel) == 2);
static_assert(sizeof(tBT_CONNECTION_INFO) == 377);
static_assert(offsetof(tBT_CONNECTION_INFO, bdAddr) == 117);

// ---- Callback types -------------------------------------------------------------------------------
// Each gets back the user data given with it; pointer arguments are valid during the call only.
// They run on the SDK's own threads, never inside a request call.

// Headset-gateway and headset connection status: device, class, name, connection handle, status.
using tORV_AUDIO_STATUS_CB = void (*)(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName,
                                      DWORD dwHandle, OrvRc status);
// A local service of the stack changed state; the record carries the service and the device.
using tORV_LOCAL_SERVICE_STATE_CB = void (*)(void* pUserData, tBT_SERVICE_INFO* pServiceInfo);
using tORV_MAP_STATUS_CB = void (*)(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, LONG lHandle,
                                    LONG lStatus);
// LAN access: device, class, name, service class, COM port, 0 / ORV_ERROR_PENDING / a failure.
using tORV_LAP_STATE_CB = void (*)(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName,
                                   const GUID* pguidService, WORD wComPort, OrvRc error);
// ActiveSync: non-zero state while connected.
using tORV_ACTIVESYNC_STATE_CB = void (*)(void* pUserData, BD_ADDR bda, DWORD dwState);
// HID role: status 0 when connected, with the interrupt channel.
using tORV_HID_DEVICE_STATE_CB = void (*)(void* pUserData, BD_ADDR bda, OrvRc status, LONGLONG llInterruptChannel);
using tORV_VDP_STATUS_CB = void (*)(void* pUserData, OrvRc status, BD_ADDR bda);
using tORV_CONFIG_RESET_CB = void (*)(void* pUserData);
using tORV_VR_STATUS_CB = void (*)(void* pUserData, LONG lStatus, const WCHAR* pszStatusData);
// Discovery started by this object finished: 0, or ORV_ERROR_NO_LINK when the device was not reached.
using tORV_DISCOVERY_EVENT_CB = void (*)(void* pUserData, OrvRc result);
// ORV_STACK_STATE_DOWN when the server went away, ORV_STACK_STATE_UP when this object got its
// connection back.
using tORV_STACK_STATE_CB = void (*)(void* pUserData, DWORD dwState);

// ---- The client object --------------------------------------------------------------------------

class COrvAPI {
 public:
  COrvAPI();
  virtual ~COrvAPI();
  COrvAPI(const COrvAPI&) = delete;
  COrvAPI& operator=(const COrvAPI&) = delete;

  // Every caller passes TRUE, 60, FALSE, FALSE. fReconnect: get the connection back, with the
  // callbacks, when the server resumes after going down. dwTimeoutSeconds: how long a starting
  // server may take (the server here is up or down, so it answers at once). fStartServer and
  // fExclusive are not supported (ORV_ERROR_NOT_SUPPORTED). Connecting an object that is
  // connected again changes nothing and succeeds. While the server is down: ORV_SERVER_NOT_RUNNING.
  OrvRc ConnectToServer(BOOL fReconnect, DWORD dwTimeoutSeconds, BOOL fStartServer, BOOL fExclusive);

  // GAP. The service is a class GUID on the Bluetooth base UUID and a narrow name (null or
  // empty: the first service of that class); bda ORV_ANY_DEVICE in the state queries means
  // "connected to any device". pszConnectionData, when given, receives ORV_CONNECTION_DATA_LEN bytes.
  OrvRc GapGetApplicationState(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                               DWORD* pdwState, char* pszConnectionData = nullptr);
  OrvRc GapGetServiceState(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName, DWORD* pdwState,
                           DWORD* pdwConnectionHandle);
  // Fills the first of dwCount records (at least one).
  OrvRc GapGetConnectionStats(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                              tBT_CONN_STATS* pStats, DWORD dwCount);
  // *pdwCount: how many services the device has; at most dwMax records are written.
  OrvRc GapGetAvailableServices(const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices);
  OrvRc GapGetAvailableServicesEx(const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices,
                                  DWORD dwFlags);
  // Asks the device for its services (one class, or all); the discovery event callback of this
  // object reports the end. What is found is seen by every object of the process.
  OrvRc GapStartServiceDiscovery(const BD_ADDR bda, const GUID& guidService, DWORD dwFlags);
  OrvRc GapStartDiscovery(const BD_ADDR bda, DWORD dwFlags);
  // *pdwCount: how many connections there are; at most dwMax records are written.
  OrvRc GapGetActiveConnections(DWORD* pdwCount, DWORD dwMax, tBT_CONNECTION_INFO* pConnections);
  // Asks the stack to reload its configuration; the configuration-reset callbacks follow.
  OrvRc BtmResetConfiguration();

  // Audio. The computer as gateway towards a headset, hands-free or audio-sink service:
  OrvRc HAG_ConnectHeadsetUuid(const BD_ADDR bda, const char* pszServiceName, WORD wUuid);
  OrvRc HAG_DisconnectHeadset(const BD_ADDR bda, WORD wUuid);
  // The computer as headset or sink towards a gateway or audio-source service:
  OrvRc HSP_ConnectGatewayUuid(const BD_ADDR bda, const char* pszServiceName, WORD wUuid);
  // wLocalRole: the computer's side of the link to end (0x1108 headset, 0x110B audio sink,
  // 0x111E hands-free), or 0 for every gateway link of the device.
  OrvRc HSP_DisconnectGateway(const BD_ADDR bda, WORD wLocalRole);

  // Video: one source at a time. VdpGetState gives the state and the source's address in
  // Windows Bluetooth address order (least significant byte first).
  OrvRc VdpConnectToSource(const BD_ADDR bda);
  OrvRc VdpDisconnect();
  OrvRc VdpGetState(DWORD* pdwState, ULONGLONG* pullAddress);

  // The computer's HID role towards a host.
  OrvRc HidDeviceConnect(const BD_ADDR bda);
  OrvRc HidDeviceDisonnect(const BD_ADDR bda);

  // ActiveSync over the serial bus service: 0 while not connected.
  OrvRc BusGetActiveSyncState(const BD_ADDR bda, DWORD* pdwState);

  // Voice recognition: ORV_VR_FIRST_OPERATION to ORV_VR_LAST_OPERATION.
  OrvRc PerformVROperation(DWORD dwOperation);

  // LAN access and the serial bus service (orv_api_lap_bus.cpp, orv_api_lap_bus.h).
  OrvRc LapCreateConnection(const BD_ADDR bda, const GUID& guidService, char* pszServiceName, DWORD dwFlags);
  OrvRc LapDisconnect(const BD_ADDR bda);
  OrvRc BusGetSupportedFeatures(const BD_ADDR bda, BOOL* pfSupported, DWORD* pdwFeatures);
  OrvRc BusStartActiveSync(const BD_ADDR bda);
  OrvRc BusStopActiveSync(const BD_ADDR bda);
  OrvRc SetOnBusResponseCallback(void (*pfn)(void* pUserData, BD_ADDR bda, DWORD dwResponse), void* pUserData);
  OrvRc ClearBusResponseCallback();

  // Callbacks: one function per event kind; setting again replaces it. Setting needs the
  // connection (ORV_ERROR_NOT_CONNECTED otherwise). Clearing, also from inside a callback,
  // returns only when no callback of this object is running on another thread.
  OrvRc SetOnHeadsetGatewayStatusCallback(tORV_AUDIO_STATUS_CB pfn, void* pUserData);
  OrvRc ClearHeadsetGatewayStatusCallback();
  OrvRc SetOnHeadsetStatusCallback(tORV_AUDIO_STATUS_CB pfn, void* pUserData);
  OrvRc ClearHeadsetStatusCallback();
  OrvRc SetOnLocalServiceStateCallback(tORV_LOCAL_SERVICE_STATE_CB pfn, void* pUserData);
  OrvRc ClearLocalServiceStateCallback();
  OrvRc SetOnMAPStatusCallback(tORV_MAP_STATUS_CB pfn, void* pUserData);
  OrvRc ClearMAPStatusCallback();
  OrvRc SetOnLAPStateCallback(tORV_LAP_STATE_CB pfn, void* pUserData);
  OrvRc ClearLAPStateCallback();
  OrvRc SetOnActiveSyncStateCallback(tORV_ACTIVESYNC_STATE_CB pfn, void* pUserData);
  OrvRc ClearActiveSyncStateCallback();
  OrvRc SetOnHidDeviceStateCallback(tORV_HID_DEVICE_STATE_CB pfn, void* pUserData);
  OrvRc ClearHidDeviceStateCallback();
  OrvRc SetOnVDPStatusCallback(tORV_VDP_STATUS_CB pfn, void* pUserData);
  OrvRc ClearVDPStatusCallback();
  OrvRc SetOnConfigResetCallback(tORV_CONFIG_RESET_CB pfn, void* pUserData);
  OrvRc ClearConfigResetCallback();
  OrvRc SetOnVRStatusCallback(tORV_VR_STATUS_CB pfn, void* pUserData);
  OrvRc ClearVRStatusCallback();
  OrvRc SetOnDiscoveryEventCallback(tORV_DISCOVERY_EVENT_CB pfn, void* pUserData);
  OrvRc ClearDiscoveryEventCallback();
  OrvRc SetOnStackStateChangedCallback(tORV_STACK_STATE_CB pfn, void* pUserData);
  OrvRc ClearStackStateChangedCallback();
  OrvRc ClearAllCallbacks();

  // OBEX file transfer (orv_api_ftp.cpp). Requests act on the connection's current folder
  // and answer through the callbacks; names are one path component; local paths are Windows
  // paths. FtpOpenConnection gives a non-zero handle.
  OrvRc FtpOpenConnection(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                          DWORD* phConnection);
  OrvRc FtpCloseConnection(DWORD hConnection);
  OrvRc FtpChangeFolder(DWORD hConnection, LPCWSTR pszFolderName);
  OrvRc FtpParent(DWORD hConnection);
  OrvRc FtpRoot(DWORD hConnection);
  OrvRc FtpFolderListing(DWORD hConnection);
  OrvRc FtpPutFile(DWORD hConnection, LPCWSTR pszLocalPath);
  OrvRc FtpGetFile(DWORD hConnection, LPCWSTR pszRemoteName, LPCWSTR pszLocalPath);
  OrvRc FtpCreateFolder(DWORD hConnection, LPCWSTR pszFolderName);
  OrvRc FtpDeleteFile(DWORD hConnection, LPCWSTR pszName);
  OrvRc FtpAbort(DWORD hConnection);
  OrvRc SetOnFtpOpenResponseCallback(tORV_FTP_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpOpenResponseCallback();
  OrvRc SetOnFtpCloseResponseCallback(tORV_FTP_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpCloseResponseCallback();
  OrvRc SetOnFtpAbortResponseCallback(tORV_FTP_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpAbortResponseCallback();
  OrvRc SetOnFtpCreateCallback(tORV_FTP_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpCreateCallback();
  OrvRc SetOnFtpDeleteResponseCallback(tORV_FTP_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpDeleteResponseCallback();
  OrvRc SetOnFtpChangeFolderCallback(tORV_FTP_CHANGE_FOLDER_CB pfn, void* pUserData);
  OrvRc ClearFtpChangeFolderCallback();
  OrvRc SetOnFtpFolderListingCallback(tORV_FTP_FOLDER_LISTING_CB pfn, void* pUserData);
  OrvRc ClearFtpFolderListingCallback();
  OrvRc SetOnFtpPutResponseCallback(tORV_FTP_FILE_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpPutResponseCallback();
  OrvRc SetOnFtpGetResponseCallback(tORV_FTP_FILE_RESPONSE_CB pfn, void* pUserData);
  OrvRc ClearFtpGetResponseCallback();
  OrvRc SetOnFtpProgressCallback(tORV_FTP_PROGRESS_CB pfn, void* pUserData);
  OrvRc ClearFtpProgressCallback();

  // IrMC synchronisation and backup, object push (orv_api_sync.cpp). One synchronisation or
  // backup per object at a time; its end comes as the synchronize or the abort callback.
  // SyncBackup writes one file per object under pszPath (a Windows folder): "pb\NNNN.vcf",
  // "cal\NNNN.vcs". OppPushEx sends a local file over the connection OppOpenConnection made.
  OrvRc SyncSynchronize(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName, DWORD dwObjectTypes);
  OrvRc SyncBackup(const BD_ADDR bda, const GUID& guidService, DWORD dwObjectTypes, LPCWSTR pszPath);
  OrvRc SyncAbort();
  OrvRc OppOpenConnection(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                          DWORD* phConnection);
  OrvRc OppPushEx(LPCWSTR pszFileName);
  OrvRc OppCloseConnection(DWORD hConnection);
  OrvRc SetOnSyncProgressCallback(tORV_SYNC_PROGRESS_CB pfn, void* pUserData);
  OrvRc ClearSyncProgressCallback();
  OrvRc SetOnSyncSynchronizeCallback(tORV_SYNC_SYNCHRONIZE_CB pfn, void* pUserData);
  OrvRc ClearSyncSynchronizeCallback();
  OrvRc SetOnSyncAbortCallback(tORV_SYNC_ABORT_CB pfn, void* pUserData);
  OrvRc ClearSyncAbortCallback();
  OrvRc SetOnSyncObjectCallback(tORV_SYNC_OBJECT_CB pfn, void* pUserData);
  OrvRc ClearSyncObjectCallback();
  OrvRc SetOnOppOpenCallback(tORV_OPP_OPEN_CB pfn, void* pUserData);
  OrvRc ClearOppOpenCallback();
  OrvRc SetOnOppPushCallbackEx(tORV_OPP_PUSH_EX_CB pfn, void* pUserData);
  OrvRc ClearOppPushCallbackEx();
  OrvRc SetOnOppAbortCallback(tORV_OPP_ABORT_CB pfn, void* pUserData);
  OrvRc ClearOppAbortCallback();

  // Message access (orv_api_map.cpp). Connect answers at once and raises the MAP status
  // callback with the connection's handle; the device's "SmsSupported" is recorded then.
  // Texts: the service name, recipient and folder are narrow, the message wide.
  OrvRc MAP_ConnectMessageServer(const BD_ADDR bda, const char* pszServiceName);
  OrvRc MAP_DisconnectMessageServerBDA(const BD_ADDR bda, const char* pszServiceName);
  OrvRc MAP_DisconnectMessageServer(LONG lHandle);
  OrvRc MAP_SetNotification(LONG lHandle, LONG bEnable);
  OrvRc MAP_DownloadMessage(LONG lHandle, LONG bUnread);
  OrvRc MAP_ReadMessage(LONG lHandle, LONG lIndex);
  OrvRc MAP_DeleteMessage(LONG lHandle, LONG lIndex, LONG lType, LONG lValue);
  OrvRc MAP_SendMessage(LONG lHandle, const char* pszRecipient, LPCWSTR pszMessage);
  OrvRc MAP_SetFolder(LONG lHandle, const char* pszFolder);
  OrvRc SetOnMAPMessageStatusNotifyCallback(tORV_MAP_MSG_NOTIFY_CB pfn, void* pUserData);
  OrvRc ClearMAPMessageStatusNotifyCallback();
  OrvRc SetOnMAPReadMessageCompleteCallback(tORV_MAP_READ_COMPLETE_CB pfn, void* pUserData);
  OrvRc ClearMAPReadMessageCompleteCallback();

  class Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

namespace zel::package {

// Makes the stack server's down and resume reach the windows as the registered messages
// "WM_Stackserver_Down" and "WM_Stackserver_Resume" (posted to every top-level window).
// Idempotent; every COrvAPI construction does it, hosts may do it earlier.
void InstallStackServerRelay();

}  // namespace zel::package
