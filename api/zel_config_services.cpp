// ZELConfig's services: which services the device has installed, the stack server's state and
// connection statistics of a service, the refresh of the stored states, and their getters.
#include <algorithm>

#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/general_settings.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "stack/ms_device_info.h"
#include "stack/sdp_discovery.h"

namespace orvapiM {
namespace {

// Room for the installed service GUIDs of one device; GetDeviceServices reads no more than this
// many.
constexpr DWORD kInstalledServiceSlots = 30;
// The SyncML client class is not on the Bluetooth base UUID.
constexpr GUID kSyncMLClientClass = {0x00000002, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x02, 0xEE, 0x00, 0x00, 0x02}};

// Ties a 16-bit service class to the state flag it sets. Member pointers let one table drive both
// the clearing and the setting of the flags, so a new row needs no further code in
// GetDeviceServices. alsoFlag is a second flag the class implies, or null.
struct InstalledService {
  WORD uuid;
  const char* name;
  bool ZELConfigState::*flag;
  bool ZELConfigState::*alsoFlag;
};

// In the order the classes are tested.
constexpr InstalledService kInstalledServices[] = {
    {0x1132, "MapServiceClass_UUID", &ZELConfigState::m_fIsMapInstalled, nullptr},
    {0x1103, "DialupNetworkingServiceClass_UUID", &ZELConfigState::m_fIsDialupInstalled, nullptr},
    {0x1115, "PANUServiceClass_UUID", &ZELConfigState::m_fIsPANInstalled, nullptr},
    {0x1117, "GNServiceClass_UUID", &ZELConfigState::m_fIsPANInstalled, nullptr},
    {0x1116, "NAPServiceClass_UUID", &ZELConfigState::m_fIsNAPInstalled, nullptr},
    {0x1106, "OBEXFileTransferServiceClass_UUID", &ZELConfigState::m_fIsFTPInstalled, nullptr},
    {0x1105, "OBEXObjectPushServiceClass_UUID", &ZELConfigState::m_fIsOppInstalled, nullptr},
    {0x111B, "ImagingResponderServiceClass_UUID", &ZELConfigState::m_fIsBipInstalled, nullptr},
    {0x1112, "HeadsetAudioGatewayServiceClass_UUID", &ZELConfigState::m_fIsHeadsetAudioGatewayInstalled, nullptr},
    {0x111F, "HandsfreeAudioGatewayServiceClass_UUID", &ZELConfigState::m_fIsHeadsetAudioGatewayInstalled, nullptr},
    {0x1104, "IrMCSyncServiceClass_UUID", &ZELConfigState::m_fIsPIMSyncInstalled, nullptr},
    {0x110B, "AudioSinkServiceClass_UUID", &ZELConfigState::m_fIsAudioSinkInstalled, nullptr},
    {0x110A, "AudioSourceServiceClass_UUID", &ZELConfigState::m_fIsAudioSourceInstalled, nullptr},
    {0x111E, "HandsfreeServiceClass_UUID", &ZELConfigState::m_fIsHandsFreeInstalled,
     &ZELConfigState::m_fIsHeadsetInstalled},
    {0x1108, "HeadsetServiceClass_UUID", &ZELConfigState::m_fIsHeadsetInstalled, nullptr},
    {0x1303, "VideoSourceServiceClass_UUID", &ZELConfigState::m_fIsVDPSourceInstalled, nullptr},
};

// Widens a 16-bit class to a full GUID, the form in which Windows reports installed services.
GUID BaseGuidOf(WORD uuid) {
  GUID guid;
  CBtUtils::MapUuidToGuid(UINT32{uuid}, &guid);
  return guid;
}

// Only ever sets flags, so the caller must clear them beforehand. The SyncML class is compared on
// its own because the table holds 16-bit classes only. The walk ends at the first match, and a
// GUID that matches nothing is ignored.
void MarkInstalled(ZELConfigState& s, const GUID& guid) {
  if (guid == kSyncMLClientClass) {
    s.m_fIsSyncMLInstalled = true;
    ZelTrace("ZELConfig::GetDeviceServices.  Found SyncMLClientServiceClass_UUID");
    return;
  }
  for (const InstalledService& service : kInstalledServices) {
    if (!(guid == BaseGuidOf(service.uuid))) continue;
    s.*service.flag = true;
    // Used by class 0x111E, which marks both hands-free and headset as installed; 0x1108 marks the
    // headset alone.
    if (service.alsoFlag != nullptr) s.*service.alsoFlag = true;
    ZelTrace("ZELConfig::GetDeviceServices.  Found %s", service.name);
    return;
  }
}

// Says where the state keeps the identifier, name and connection state of one service, so that
// RefreshServiceRow can treat all rows alike.
struct RowBinding {
  WORD serviceClass;
  WORD ZELConfigState::*uuid;  // null: the class itself
  std::u16string ZELConfigState::*name;
  std::atomic<ZEL_ITEM_STATE> ZELConfigState::*state;
};

// Indexed by the numeric value of ServiceRow, so the order here must match that enumeration; a row
// out of place would refresh the wrong service.
constexpr RowBinding kRows[] = {
    {0x1112, &ZELConfigState::m_uuidAGService, &ZELConfigState::m_strAGServiceName, &ZELConfigState::m_AGserviceState},
    {0x1108, &ZELConfigState::m_uuidHeadsetService, &ZELConfigState::m_strHeadsetServiceName,
     &ZELConfigState::m_HeadsetServiceState},
    {0x110B, &ZELConfigState::m_uuidStereoHeadsetService, &ZELConfigState::m_strStereoHeadsetServiceName,
     &ZELConfigState::m_StereoHeadsetServiceState},
    {0x110A, &ZELConfigState::m_uuidAudioSourceService, &ZELConfigState::m_strAudioSourceServiceName,
     &ZELConfigState::m_AudioSourceServiceState},
    {0x1115, &ZELConfigState::m_uuidPANService, &ZELConfigState::m_strPANServiceName, &ZELConfigState::m_lapState},
    {0x1132, nullptr, &ZELConfigState::m_strMapServiceName, &ZELConfigState::m_MapState},
};

// The class GUID with its first field replaced by the service's identifier.
GUID QueryGuid(const Guid& guid, WORD uuid) {
  // With class 0x1112 and identifier 5, Data1 changes from 0x00001112 to 0x00000005 and the other
  // fields stay as they were. This lets the query name one particular service while keeping the
  // class's base.
  GUID query;
  ZELConfig::ToGUID(&query, guid);
  query.Data1 = uuid;
  return query;
}

// Size of the buffer for a service name, and the capacity passed in with it.
constexpr DWORD kServiceNameBytes = 256;

}  // namespace

// Clears the flags, marks what Windows reports as installed, then applies the general settings.
// Returns false when the enumeration fails, though flags may still have been set. For a low-energy
// device the enumeration is skipped, so the result is true with no flag set.
bool ZELConfig::GetDeviceServices() {
  ZELConfigState& s = *m_state;
  // Without this, a service removed since the last call would stay marked, as MarkInstalled never
  // clears a flag. Some flags are shared by two rows, so all must be cleared before any is set.
  for (const InstalledService& service : kInstalledServices) {
    s.*service.flag = false;
    if (service.alsoFlag != nullptr) s.*service.alsoFlag = false;
  }
  s.m_fIsSyncMLInstalled = false;
  bool result = true;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  if (!MsIsLeDevice(bda)) {
    BLUETOOTH_DEVICE_INFO info{};
    // Windows requires dwSize to be filled in before the structure is passed.
    info.dwSize = sizeof info;
    info.Address.ullLong = s.m_myBDA.load();
    GUID services[kInstalledServiceSlots] = {};
    DWORD count = kInstalledServiceSlots;
    const DWORD rc = BluetoothEnumerateInstalledServices(nullptr, &info, &count, services);
    // Stored on success as well, so an error code left by an earlier call does not remain.
    m_dwExtendedError = rc;
    if (rc != ERROR_SUCCESS) {
      ZelTraceErr("ZELConfig::GetDeviceServices. BluetoothEnumerateInstalledServices Failed.  Error = 0x%x", rc);
      m_dwLastError = CONFIG_ERROR_GETTING_DEVICE_SERVICES;
      result = false;
      // ERROR_MORE_DATA reports the number the device has: no more than the slots were filled.
      if (rc != ERROR_MORE_DATA) count = 0;
    }
    // With 35 services on the device, the call gives ERROR_MORE_DATA and count 35: the 30 filled
    // slots are still marked, and the result stays false. After other errors count is 0 and the
    // loop does nothing.
    for (DWORD i = 0; i < std::min(count, kInstalledServiceSlots); ++i) MarkInstalled(s, services[i]);
  }
  CBTGeneralCfg general;
  general.Read();  // unreadable: the defaults
  // Must follow the marking, because it overrides what the device reported for PAN and NAP.
  if (general.m_dwEnableEasyBits == 0) {
    ZelTrace("PAN/NAP disabled by registry");
    s.m_fIsPANInstalled = false;
    s.m_fIsNAPInstalled = false;
  }
  return result;
}

// Asks the stack server for the live state and stores nothing; storing is left to the callers. A
// failure at any step is answered as disconnected, so the caller cannot tell an error from a
// service that is really disconnected.
ZEL_ITEM_STATE ZELConfig::GetServiceState(const Guid& guid, std::uint16_t uuid, const std::u16string& name) {
  ZELConfigState& s = *m_state;
  BLUETOOTH_DEVICE_INFO info;
  // Here only the success of the read matters: a device Windows has no information on is not asked
  // about further.
  if (const DWORD rc = ReadDeviceInfo(s.m_myBDA.load(), &info); rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::GetServiceState BluetoothGetDeviceInfo failed. error =0x%x", rc);
    return ZEL_ITEM_STATE_DISCONNECTED;
  }
  // Without its SDK object (Initialize stopped before making it) the instance knows no state.
  if (s.m_porvAPI == nullptr) return ZEL_ITEM_STATE_DISCONNECTED;
  const GUID query = QueryGuid(guid, uuid);
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  DWORD state = 0;
  const OrvRc sdk = s.m_porvAPI->GapGetApplicationState(bda, query, zel::text::Utf16ToUtf8(name).c_str(), &state);
  if (sdk != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::GetServiceState GapGetApplicationState failed. error =0x%x", sdk);
    return ZEL_ITEM_STATE_DISCONNECTED;
  }
  // The result has two values only: each server state other than connected, including any state in
  // between, becomes disconnected.
  return state == ORV_APP_STATE_CONNECTED ? ZEL_ITEM_STATE_CONNECTED : ZEL_ITEM_STATE_DISCONNECTED;
}

// Like GetServiceState, but reads the connection statistics, which also carry the battery level.
// battery may be null when the caller wants the state alone.
ZEL_ITEM_STATE ZELConfig::GapGetConnectionStats(const Guid& guid, std::uint16_t uuid, const std::u16string& name,
                                                std::uint32_t* battery) {
  ZELConfigState& s = *m_state;
  // Set before the first exit, so each disconnected answer leaves 0 rather than the caller's old
  // value.
  if (battery != nullptr) *battery = 0;
  BLUETOOTH_DEVICE_INFO info;
  if (const DWORD rc = ReadDeviceInfo(s.m_myBDA.load(), &info); rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::GapGetConnectionStats BluetoothGetDeviceInfo failed. error =0x%x", rc);
    return ZEL_ITEM_STATE_DISCONNECTED;
  }
  // When Windows reports no connection, the server is not asked at all.
  if (!info.fConnected || s.m_porvAPI == nullptr) return ZEL_ITEM_STATE_DISCONNECTED;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  tBT_CONN_STATS stats{};
  const OrvRc sdk = s.m_porvAPI->GapGetConnectionStats(bda, QueryGuid(guid, uuid),
                                                        zel::text::Utf16ToUtf8(name).c_str(), &stats, 1);
  if (sdk != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::GapGetConnectionStats GapGetApplicationState failed. error =0x%x", sdk);
    return ZEL_ITEM_STATE_DISCONNECTED;
  }
  // The call can succeed and still report no connection; the level is then not passed on.
  if (stats.wConnected == 0) return ZEL_ITEM_STATE_DISCONNECTED;
  if (battery != nullptr) *battery = stats.wBatteryLevel;
  return ZEL_ITEM_STATE_CONNECTED;
}

// For callers that know the service's class and identifier but not its name: the name is looked up
// through SDP and handed to GapGetConnectionStats. If no name is found, the answer is
// disconnected.
ZEL_ITEM_STATE ZELConfig::GetConnectionStats(const Guid& guidService, std::uint16_t uuidService) {
  const Guid zero;
  // An empty GUID names no service, so it is answered before the SDP lookup.
  if (guidService.Data1 == 0 && guidService.Data2 == 0 && guidService.Data3 == 0 &&
      std::equal(std::begin(guidService.Data4), std::end(guidService.Data4), std::begin(zero.Data4)))
    return ZEL_ITEM_STATE_DISCONNECTED;
  ZelTrace("ZELConfig::GetConnectionStats - Calling MSGetServiceName");
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  char name[kServiceNameBytes] = {};
  // Passed by address: the capacity of the name buffer goes in with the call.
  DWORD length = kServiceNameBytes;
  if (!MsGetServiceNameFromSDP(bda, uuidService, name, &length)) return ZEL_ITEM_STATE_DISCONNECTED;
  ZelTrace("ZELConfig::GetConnectionStats - obtained servicename");
  // The length is bounded by the buffer, so the view cannot run past its end.
  const std::string_view text(name, zel::text::BoundedLength(name, kServiceNameBytes));
  return GapGetConnectionStats(guidService, uuidService, zel::text::Utf8ToUtf16(text), nullptr);
}

// Reads the level through the audio gateway service, using the identifier and name stored in the
// state, so those must be set first. The returned state is not needed: a disconnected service
// leaves 0, which also replaces the previously stored level.
std::uint32_t ZELConfig::GapGetBatteryLevel() {
  ZELConfigState& s = *m_state;
  std::uint32_t battery = 0;
  GapGetConnectionStats(GuidOfClass(0x1112), s.m_uuidAGService, s.m_strAGServiceName, &battery);
  s.m_nBatterLevel = static_cast<WORD>(battery);
  return s.m_nBatterLevel.load();
}

// Copies field by field because the interface's Guid and the Windows GUID are separate types;
// ZELConfig::ToGUID goes the other way.
Guid GuidOfClass(WORD serviceClass) {
  const GUID g = BaseGuidOf(serviceClass);
  Guid guid;
  guid.Data1 = g.Data1;
  guid.Data2 = g.Data2;
  guid.Data3 = g.Data3;
  std::copy(std::begin(g.Data4), std::end(g.Data4), guid.Data4);
  return guid;
}

// Builds the class GUID for callers that hold only the 16-bit class. MAPStateChangeCallback and
// RefreshServiceRow both get their states here.
ZEL_ITEM_STATE QueryServiceState(ZELConfig& config, WORD serviceClass, WORD uuid, const WString& name) {
  return config.GetServiceState(GuidOfClass(serviceClass), uuid, name);
}

// Queries one service and stores the answer in its atomic state, which the getters then return. It
// raises no notification; a caller that wants one must compare the states itself.
void RefreshServiceRow(ZELConfig& config, ServiceRow row) {
  ZELConfigState& s = ZELConfigAccess::State(config);
  const RowBinding& b = kRows[static_cast<int>(row)];
  // The message-access row has no identifier field, so its class 0x1132 is used for both the GUID
  // and the identifier.
  const WORD uuid = b.uuid != nullptr ? s.*b.uuid : b.serviceClass;
  (s.*b.state).store(QueryServiceState(config, b.serviceClass, uuid, s.*b.name));
}

// rows counts from the start of kRows, so 5 stops before the message-access row at index 5. Zero
// or a negative count does nothing, and a count above kAllServiceRows is cut to it, which keeps
// the index within the rows.
void RefreshServiceStates(ZELConfig& config, int rows) {
  for (int row = 0; row < rows && row < kAllServiceRows; ++row) RefreshServiceRow(config, static_cast<ServiceRow>(row));
}

// These getters return the flags that GetDeviceServices fills and do not ask the device, so they
// read false until it has run. The PAN and NAP flags also reflect the general settings.
bool ZELConfig::isFTPInstalled() const { return m_state->m_fIsFTPInstalled; }
bool ZELConfig::isOPPInstalled() const { return m_state->m_fIsOppInstalled; }
bool ZELConfig::isBIPInstalled() const { return m_state->m_fIsBipInstalled; }
bool ZELConfig::isHeadsetAudioGatewayInstalled() const { return m_state->m_fIsHeadsetAudioGatewayInstalled; }
bool ZELConfig::isHandsFreeInstalled() const { return m_state->m_fIsHandsFreeInstalled; }
bool ZELConfig::isHeadsetInstalled() const { return m_state->m_fIsHeadsetInstalled; }
bool ZELConfig::isPIMSyncInstalled() const { return m_state->m_fIsPIMSyncInstalled; }
bool ZELConfig::isAudioSinkInstalled() const { return m_state->m_fIsAudioSinkInstalled; }
bool ZELConfig::isAudioSourceInstalled() const { return m_state->m_fIsAudioSourceInstalled; }
bool ZELConfig::isSyncMLInstalled() const { return m_state->m_fIsSyncMLInstalled; }
bool ZELConfig::isVDPSourceInstalled() const { return m_state->m_fIsVDPSourceInstalled; }
bool ZELConfig::isPANInstalled() const { return m_state->m_fIsPANInstalled; }
bool ZELConfig::isNAPInstalled() const { return m_state->m_fIsNAPInstalled; }
bool ZELConfig::isDialupInstalled() const { return m_state->m_fIsDialupInstalled; }
bool ZELConfig::isMapInstalled() const { return m_state->m_fIsMapInstalled; }

// These getters return the last stored state without a query. The fields are atomic because
// callbacks on other threads may store a new state meanwhile.
ZEL_ITEM_STATE ZELConfig::getAGServiceState() const { return m_state->m_AGserviceState.load(); }
ZEL_ITEM_STATE ZELConfig::getHeadsetServiceState() const { return m_state->m_HeadsetServiceState.load(); }
ZEL_ITEM_STATE ZELConfig::getStereoHeadsetServiceState() const { return m_state->m_StereoHeadsetServiceState.load(); }
ZEL_ITEM_STATE ZELConfig::getAudioSourceState() const { return m_state->m_AudioSourceServiceState.load(); }
ZEL_ITEM_STATE ZELConfig::getVDPSourceState() const { return m_state->m_vdpSourceState.load(); }
ZEL_ITEM_STATE ZELConfig::getDialupConnectionState() const { return m_state->m_dialupServiceState.load(); }
ZEL_ITEM_STATE ZELConfig::getLAPState() const { return m_state->m_lapState.load(); }
ZEL_ITEM_STATE ZELConfig::getActiveSyncState() const { return m_state->m_ActiveSyncState.load(); }
ZEL_ITEM_STATE ZELConfig::getMapServiceState() const { return m_state->m_MapState.load(); }

}  // namespace orvapiM
