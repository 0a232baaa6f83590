// ZELConfig's audio and HID members that Initialize and the stack server's callbacks use: the
// service names and identifiers of the audio roles, the video source state, and the headset,
// video, local service and HID state callbacks.
#include <cstddef>
#include <cstring>
#include <mutex>

#include "api/instance_list.h"
#include "api/trampolines.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "platform/kernel/sync.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "stack/sdp_discovery.h"

namespace orvapiM {
namespace {

constexpr DWORD kSdpNameBytes = 256;
constexpr DWORD kServiceSettleMs = 2000;
constexpr WORD kHeadsetClass = 0x1108;
constexpr WORD kAudioSourceClass = 0x110A;
constexpr WORD kAudioSinkClass = 0x110B;
constexpr WORD kAudioGatewayClass = 0x1112;
constexpr WORD kHandsfreeClass = 0x111E;
constexpr WORD kHandsfreeGatewayClass = 0x111F;
constexpr WORD kMessageAccessClass = 0x1132;

// The name of the device's record of the class, tried twice; empty when both fail.
WString ServiceNameFromSdp(ZELConfigState& s, WORD uuid) {
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  for (int attempt = 0; attempt < 2; ++attempt) {
    char name[kSdpNameBytes] = {};
    DWORD length = kSdpNameBytes;
    if (MsGetServiceNameFromSDP(bda, uuid, name, &length))
      return zel::text::Utf8ToUtf16(std::string_view(name, zel::text::BoundedLength(name, kSdpNameBytes)));
  }
  return {};
}

bool IsStatusNotedClass(WORD uuid) {
  for (WORD c : {kHeadsetClass, kAudioGatewayClass, kHandsfreeClass, kHandsfreeGatewayClass, kAudioSourceClass,
                 kAudioSinkClass, kMessageAccessClass})
    if (uuid == c) return true;
  return false;
}

// HID state changes of every instance are handled one at a time.
std::mutex g_hidStateLock;

}  // namespace

bool ZELConfig::GetAGServiceNameAndId() {
  m_state->m_uuidAGService = kAudioGatewayClass;
  m_state->m_strAGServiceName.clear();
  return true;
}

bool ZELConfig::GetHeadsetServiceNameAndId() {
  m_state->m_uuidHeadsetService = kHandsfreeClass;
  m_state->m_strHeadsetServiceName = ServiceNameFromSdp(*m_state, kHandsfreeClass);
  return true;
}

bool ZELConfig::GetStereoHeadsetServiceNameAndId() {
  m_state->m_uuidStereoHeadsetService = kAudioSinkClass;
  m_state->m_strStereoHeadsetServiceName = ServiceNameFromSdp(*m_state, kAudioSinkClass);
  return true;
}

bool ZELConfig::GetAudioSourceServiceNameAndId() {
  m_state->m_uuidAudioSourceService = kAudioSourceClass;
  m_state->m_strAudioSourceServiceName = ServiceNameFromSdp(*m_state, kAudioSourceClass);
  return true;
}

ZEL_ITEM_STATE ZELConfig::GetVDPSourceStateFromAPI() {
  ZELConfigState& s = *m_state;
  DWORD state = ORV_VDP_STATE_IDLE;
  ULONGLONG address = 0;
  const bool asked = s.m_porvAPI != nullptr && s.m_porvAPI->VdpGetState(&state, &address) == ORV_SUCCESS;
  const bool connected =
      asked && address == s.m_myBDA.load() &&
      (state == ORV_VDP_STATE_CONNECTED || state == ORV_VDP_STATE_STREAMING || state == ORV_VDP_STATE_SUSPENDED);
  const ZEL_ITEM_STATE result = connected ? ZEL_ITEM_STATE_CONNECTED : ZEL_ITEM_STATE_DISCONNECTED;
  s.m_vdpSourceState = result;
  return result;
}

void ZELConfig::HSPStateChangeCallback(const std::uint8_t* bda, const std::uint8_t*, const std::uint8_t*, std::uint32_t,
                                       std::uint32_t status) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  if (status == ORV_AUDIO_DEMAND_HEADSET_NOT_CONNECTED) {
    ZelTrace("+ZELConfig::HSPStateChangeCallback got ORV_AUDIO_DEMAND_HEADSET_NOT_CONNECTED");
    return;
  }
  if (!s.m_fInitialized.load() || !s.IsOwnAddress(bda)) return;
  RefreshServiceStates(*this, kAudioAndLanServiceRows);
  s.RaiseServiceStatusChange(static_cast<std::int32_t>(status));
}

void ZELConfig::VDPStatusChangeCallback(std::uint32_t status, const std::uint8_t* bda) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown() || !s.m_fInitialized.load()) return;
  RefreshServiceStates(*this, kAudioServiceRows);
  if (s.IsOwnAddress(bda)) {
    ZelTrace("ZELConfig::VDPStatusChangeCallback - Bluetooth device adress is matched");
    if (status == ORV_VDP_STATUS_CONNECTED)
      s.m_vdpSourceState = ZEL_ITEM_STATE_CONNECTED;
    else if (status == ORV_VDP_STATUS_DISCONNECTED || status == ORV_ERROR_CONNECTION_FAILED ||
             status == ORV_ERROR_NO_LINK)
      s.m_vdpSourceState = ZEL_ITEM_STATE_DISCONNECTED;
  }
  s.RaiseServiceStatusChange(status == ORV_ERROR_NO_LINK ? static_cast<std::int32_t>(ORV_ERROR_NO_LINK) : 0);
}

void ZELConfig::LocalServiceStateChangedCallback(const tBT_SERVICE_INFO* serviceInfo) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown() || !s.m_fInitialized.load() || serviceInfo == nullptr) return;
  // The record is packed: its GUID is copied out rather than referred to.
  GUID serviceClass;
  std::memcpy(&serviceClass, reinterpret_cast<const BYTE*>(serviceInfo) + offsetof(tBT_SERVICE_INFO, guidServiceClass),
              sizeof serviceClass);
  const UINT32 uuid = CBtUtils::MapGuidToUuid(serviceClass);
  if (uuid > 0xFFFF || !IsStatusNotedClass(static_cast<WORD>(uuid)) || !s.IsOwnAddress(serviceInfo->bdAddr)) return;
  // The stack settles first. An Uninitialize ends the wait, and then nothing more is done:
  // the SDK object may be gone by the time a plain sleep would end.
  if (WaitForSingleObject(s.m_hShutdownSignal, kServiceSettleMs) != WAIT_TIMEOUT || s.ShuttingDown()) return;
  RefreshServiceStates(*this, kAllServiceRows);
  s.RaiseServiceStatusChange(0);
}

void ZELConfig::HidDeviceStateChangeCallback(void* pUserData, std::uint8_t* bda, std::uint32_t status,
                                             std::int64_t llInterruptChannel) {
  // One at a time: a state change that arrives while another runs waits for it rather than
  // being lost.
  std::lock_guard<std::mutex> hold(g_hidStateLock);
  ZelTrace("HidDeviceStateChangeCallback");
  InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData));
  if (!pin) return;
  ZELConfigState& s = *pin->m_state;
  if (s.m_fShutdown.load()) {
    ZelTrace("m_fShutdown");
    return;
  }
  if (!s.IsOwnAddress(bda)) {
    ZelTrace("different bda");
    return;
  }
  const bool connected = status == ORV_SUCCESS;
  if (connected)
    ZelTrace("HID connected %d, %lli", status, static_cast<long long>(llInterruptChannel));
  else
    ZelTrace("HID disconnected");
  s.m_bHidConnected = connected;
  _OnHidConnectDisconnectCallback callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> callbacks(s.m_callbackLock);
    callback = s.m_HidConnectDisconnectCallback;
    userData = s.m_HidConnectDisconnectData;
  }
  if (callback) callback(connected, userData);
}

void ZELConfig::SetOnHidDeviceConnectDisconnectCallback(_OnHidConnectDisconnectCallback callback,
                                                        const UserData& userData) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_HidConnectDisconnectCallback = std::move(callback);
  m_state->m_HidConnectDisconnectData = userData;
}

// The computer's HID role object arrives with HidInitialize; until then there is no role to
// connect, and disconnecting has nothing to release.
bool ZELConfig::ConnectHid() { return false; }

void ZELConfig::DisconnectHid() { ZelTrace("-ZELConfig::DisconnectHid"); }

}  // namespace orvapiM
