// ZELConfig's audio members: the service names and identifiers of the audio roles, the
// connection members of each role and the video source, the any-device queries, and the
// headset, video and local service state callbacks.
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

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

// Which SDK calls a role's identifier chooses (the computer as gateway towards a headset-side
// service, or as headset towards a gateway-side one).
enum class AudioSide { HeadsetService, GatewayService, Unknown };

AudioSide SideOf(WORD uuid) {
  if (uuid == kHeadsetClass || uuid == kAudioSinkClass || uuid == kHandsfreeClass) return AudioSide::HeadsetService;
  if (uuid == kAudioSourceClass || uuid == kAudioGatewayClass || uuid == kHandsfreeGatewayClass)
    return AudioSide::GatewayService;
  return AudioSide::Unknown;
}

// A request the member makes with the SDK object and the device's address; nothing when the
// role's identifier is outside the table.
using AudioRequest = std::function<std::optional<OrvRc>(COrvAPI& api, const BYTE* bda)>;

std::optional<OrvRc> RoleConnect(COrvAPI& api, const BYTE* bda, WORD uuid, const WString& name) {
  const std::string narrow = zel::text::Utf16ToUtf8(name);
  switch (SideOf(uuid)) {
    case AudioSide::HeadsetService: return api.HAG_ConnectHeadsetUuid(bda, narrow.c_str(), uuid);
    case AudioSide::GatewayService: return api.HSP_ConnectGatewayUuid(bda, narrow.c_str(), uuid);
    case AudioSide::Unknown: break;
  }
  return std::nullopt;
}

// gatewayRole: what HSP_DisconnectGateway ends when the identifier is gateway-side.
std::optional<OrvRc> RoleDisconnect(COrvAPI& api, const BYTE* bda, WORD uuid, WORD gatewayRole) {
  switch (SideOf(uuid)) {
    case AudioSide::HeadsetService: return api.HAG_DisconnectHeadset(bda, uuid);
    case AudioSide::GatewayService: return api.HSP_DisconnectGateway(bda, gatewayRole);
    case AudioSide::Unknown: break;
  }
  return std::nullopt;
}

struct LinkMember {
  const char* name;  // for the entry and exit traces
  std::atomic<ZEL_ITEM_STATE>& state;
  std::optional<ZEL_ITEM_STATE> runsFrom;  // none: always runs
  ZEL_ITEM_STATE moveTo;
  ZEL_CONFIG_RETCODE success;
  ZEL_CONFIG_RETCODE failure;
  const char* failureTrace;  // one %x: the SDK's code
};

// One connection member. The state moves to CONNECTING (DISCONNECTING) only if no link event
// has moved it since the request was made: the event may be delivered before the SDK call
// returns, and overwriting its CONNECTED would leave the role stuck.
ZEL_CONFIG_RETCODE RunLinkMember(ZELConfig& config, const LinkMember& member, const AudioRequest& request) {
  ZelTrace("+ZELConfig::%s", member.name);
  ZELConfigState& s = ZELConfigAccess::State(config);
  ZEL_CONFIG_RETCODE result = member.success;
  ZEL_ITEM_STATE before = member.state.load();
  if (!member.runsFrom || before == *member.runsFrom) {
    std::optional<OrvRc> rc;
    if (s.m_porvAPI != nullptr) {
      BYTE bda[BD_ADDR_LEN];
      s.AddressBytes(bda);
      rc = request(*s.m_porvAPI, bda);
      config.m_dwExtendedError = rc.value_or(ORV_ERROR_INVALID_PARAMETER);
    } else {
      config.m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
    }
    if (rc == ORV_SUCCESS) {
      member.state.compare_exchange_strong(before, member.moveTo);
    } else {
      if (rc) ZelTraceErr(member.failureTrace, *rc);
      result = member.failure;
    }
  }
  config.m_dwLastError = result;
  ZelTrace("-ZELConfig::%s", member.name);
  return result;
}

// GapGetApplicationState of the class for any device: true when it answers connected.
bool AnyDeviceConnected(ZELConfigState& s, WORD serviceClass, const WString& name, bool* failed) {
  if (s.m_porvAPI == nullptr) {
    *failed = true;
    return false;
  }
  GUID guid;
  CBtUtils::MapUuidToGuid(UINT32{serviceClass}, &guid);
  DWORD state = 0;
  const OrvRc rc =
      s.m_porvAPI->GapGetApplicationState(ORV_ANY_DEVICE, guid, zel::text::Utf16ToUtf8(name).c_str(), &state);
  if (rc != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::IsAVorHFConnected GapGetApplicationState failed. error =0x%x", rc);
    *failed = true;
    return false;
  }
  return state == ORV_APP_STATE_CONNECTED;
}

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


ZEL_CONFIG_RETCODE ZELConfig::ConnectMonoHeadset() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"ConnectMonoHeadset", s.m_HeadsetServiceState, ZEL_ITEM_STATE_DISCONNECTED,
                        ZEL_ITEM_STATE_CONNECTING, HEADSET_CONFIG_SUCCESS, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET,
                        "ZELConfig::ConnectMonoHeadset.  Connect*Uuid Failed.  Error = 0x%x"},
                       [&](COrvAPI& api, const BYTE* bda) {
                         return RoleConnect(api, bda, s.m_uuidHeadsetService, s.m_strHeadsetServiceName);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::DisconnectMonoHeadset() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"DisconnectMonoHeadset", s.m_HeadsetServiceState, ZEL_ITEM_STATE_CONNECTED,
                        ZEL_ITEM_STATE_DISCONNECTING, HEADSET_CONFIG_SUCCESS,
                        HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET,
                        "ZELConfig::DisconnectMonoHeadset.  HAG_Disconnect* failed.  Error = 0x%x"},
                       [&](COrvAPI& api, const BYTE* bda) {
                         return RoleDisconnect(api, bda, s.m_uuidHeadsetService, 0);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::ConnectStereoHeadset() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"ConnectStereoHeadset", s.m_StereoHeadsetServiceState, ZEL_ITEM_STATE_DISCONNECTED,
                        ZEL_ITEM_STATE_CONNECTING, HEADSET_CONFIG_SUCCESS, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET,
                        "ZELConfig::ConnectStereoHeadset.  HSP_Connect*Uuid failed.  Error = 0x%x"},
                       [&](COrvAPI& api, const BYTE* bda) {
                         return RoleConnect(api, bda, s.m_uuidStereoHeadsetService, s.m_strStereoHeadsetServiceName);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::DisconnectStereoHeadset() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"DisconnectStereoHeadset", s.m_StereoHeadsetServiceState, ZEL_ITEM_STATE_CONNECTED,
                        ZEL_ITEM_STATE_DISCONNECTING, HEADSET_CONFIG_SUCCESS,
                        HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET,
                        "ZELConfig::DisconnectStereoHeadset.  HAG_Disconnect* failed.  Error = ox%x"},
                       [&](COrvAPI& api, const BYTE* bda) {
                         return RoleDisconnect(api, bda, s.m_uuidStereoHeadsetService, 0);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::StartComputerSpeakerPhone() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"StartComputerSpeakerPhone", s.m_AGserviceState, ZEL_ITEM_STATE_DISCONNECTED,
                        ZEL_ITEM_STATE_CONNECTING, CONFIG_SUCCESS, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET,
                        "ZELConfig::StartComputerSpeakerPhone - HSP_Connect*Uuid failed. 0x%x"},
                       [&](COrvAPI& api, const BYTE* bda) {
                         return RoleConnect(api, bda, s.m_uuidAGService, s.m_strAGServiceName);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::StopComputerSpeakerPhone() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"StopComputerSpeakerPhone", s.m_AGserviceState, ZEL_ITEM_STATE_CONNECTED,
                        ZEL_ITEM_STATE_DISCONNECTING, CONFIG_SUCCESS, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET,
                        "ZELConfig::StopComputerSpeakerPhone HAG_Disconnect* failed.  error =0x%x"},
                       [&](COrvAPI& api, const BYTE* bda) {
                         return RoleDisconnect(api, bda, s.m_uuidAGService, kHeadsetClass);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::ConnectAudioSource() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"ConnectAudioSource", s.m_AudioSourceServiceState, ZEL_ITEM_STATE_DISCONNECTED,
                        ZEL_ITEM_STATE_CONNECTING, CONFIG_SUCCESS, AUDIO_SOURCE_ERROR_CONNECTING,
                        "ZELConfig::ConnectAudioSource. HSP_ConnectGatewayUuid failed.  Error = 0x%x "},
                       [&](COrvAPI& api, const BYTE* bda) -> std::optional<OrvRc> {
                         if (SideOf(s.m_uuidAudioSourceService) == AudioSide::Unknown) return std::nullopt;
                         return api.HSP_ConnectGatewayUuid(
                             bda, zel::text::Utf16ToUtf8(s.m_strAudioSourceServiceName).c_str(),
                             s.m_uuidAudioSourceService);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::DisconnectAudioSource() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"DisconnectAudioSource", s.m_AudioSourceServiceState, std::nullopt,
                        ZEL_ITEM_STATE_DISCONNECTING, CONFIG_SUCCESS, AUDIO_SOURCE_ERROR_DISCONNECTING,
                        "ZELConfig::ConnectAudioSource. HSP_DisconnectGateway failed.  Error = 0x%x "},
                       [](COrvAPI& api, const BYTE* bda) -> std::optional<OrvRc> {
                         return api.HSP_DisconnectGateway(bda, kAudioSinkClass);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::ConnectVDPSource() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"ConnectVDPSource", s.m_vdpSourceState, std::nullopt, ZEL_ITEM_STATE_CONNECTING,
                        HEADSET_CONFIG_SUCCESS, VDP_ERROR_CONNECTING,
                        "ZELConfig::ConnectVDPSource.  VdpConnectToSource failed.  Error = 0x%x"},
                       [](COrvAPI& api, const BYTE* bda) -> std::optional<OrvRc> {
                         return api.VdpConnectToSource(bda);
                       });
}

ZEL_CONFIG_RETCODE ZELConfig::DisconnectVDPSource() {
  ZELConfigState& s = *m_state;
  return RunLinkMember(*this,
                       {"DisconnectVDPSource", s.m_vdpSourceState, std::nullopt, ZEL_ITEM_STATE_DISCONNECTING,
                        HEADSET_CONFIG_SUCCESS, VDP_ERROR_DISCONNECTING,
                        "ZELConfig::DisconnectVDPSource. VdpConnectToSource failed.  Error 0x%x"},
                       [](COrvAPI& api, const BYTE*) -> std::optional<OrvRc> { return api.VdpDisconnect(); });
}

bool ZELConfig::IsAVorHFConnected() {
  ZELConfigState& s = *m_state;
  bool failed = false;
  const bool source = AnyDeviceConnected(s, kAudioSourceClass, s.m_strAudioSourceServiceName, &failed);
  const bool gateway = !failed && AnyDeviceConnected(s, kAudioGatewayClass, s.m_strAGServiceName, &failed);
  if (s.m_porvAPI == nullptr) m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
  return source && gateway;
}

bool ZELConfig::IsStereoConnected() {
  ZELConfigState& s = *m_state;
  bool failed = false;
  if (AnyDeviceConnected(s, kAudioSinkClass, s.m_strStereoHeadsetServiceName, &failed)) return true;
  const bool handsfree = !failed && AnyDeviceConnected(s, kHandsfreeClass, s.m_strHeadsetServiceName, &failed);
  if (s.m_porvAPI == nullptr) m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
  return handsfree;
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

}  // namespace orvapiM
