// The audio members of ZELConfig: the connection members with their SDK calls and states, the
// link event that beats the member's return, the members without an SDK object, the
// any-device queries, and the settings the save and record members store.
#include <functional>
#include <optional>
#include <utility>

#include "api/zel_config_state.h"
#include "config/device_address.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;
using State = std::atomic<ZEL_ITEM_STATE> ZELConfigState::*;
using Member = ZEL_CONFIG_RETCODE (ZELConfig::*)();

std::u16string RecordPath(sim::Address address) {
  const Bda bda = ToBda(address);
  return u"Software\\Veltrix\\BTConfig\\Devices\\" + zel::config::FormatDeviceAddress(bda.data());
}

std::optional<DWORD> StoredDword(HKEY hive, const std::u16string& path, const std::u16string& name) {
  const auto value = config_test::GetValue(hive, path, name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  return value->data[0] | value->data[1] << 8 | value->data[2] << 16 | static_cast<DWORD>(value->data[3]) << 24;
}

class AudioTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.services.push_back({0x1303, "Video Source", 0, 0x0017, true, {}}); });
    SaveDeviceRecord(kPhone, "Mira's phone");
    SaveDeviceRecord(kHeadset, "Headset");
  }
  // An initialised and armed instance of the device.
  std::unique_ptr<ZELConfig> Armed(sim::Address address) {
    auto config = std::make_unique<ZELConfig>(address);
    EXPECT_EQ(config->Initialize(), CONFIG_SUCCESS);
    config->SetCallbacks(m_status.Callback(), UserData(), nullptr, UserData());
    m_server->WaitIdle();
    return config;
  }
  StatusRecorder m_status;
};

TEST_F(AudioTest, ConnectionMembersMakeTheRolesCallAndMoveTheState) {
  struct Case {
    const char* name;
    Member member;
    sim::Address device;
    State state;
    ZEL_ITEM_STATE start;
    std::optional<sim::StackOp> op;  // none: no request
    const char* argument;  // the call's number argument checked, if any
    std::uint64_t value;
    sim::StackRc answer;
    ZEL_CONFIG_RETCODE result;
    ZEL_ITEM_STATE end;
  };
  using S = ZELConfigState;
  using O = sim::StackOp;
  constexpr auto D = ZEL_ITEM_STATE_DISCONNECTED, C = ZEL_ITEM_STATE_CONNECTED, CG = ZEL_ITEM_STATE_CONNECTING,
                 DG = ZEL_ITEM_STATE_DISCONNECTING;
  constexpr sim::StackRc kFail = 0x81000006;
  const Case cases[] = {
      {"mono connect", &ZELConfig::ConnectMonoHeadset, kHeadset, &S::m_HeadsetServiceState, D, O::HAG_ConnectHeadsetUuid, "uuid", 0x111E, 0, HEADSET_CONFIG_SUCCESS, CG},
      {"mono connect refused", &ZELConfig::ConnectMonoHeadset, kHeadset, &S::m_HeadsetServiceState, D, O::HAG_ConnectHeadsetUuid, "uuid", 0x111E, kFail, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET, D},
      {"mono connect while connecting", &ZELConfig::ConnectMonoHeadset, kHeadset, &S::m_HeadsetServiceState, CG, std::nullopt, nullptr, 0, 0, HEADSET_CONFIG_SUCCESS, CG},
      {"mono disconnect", &ZELConfig::DisconnectMonoHeadset, kHeadset, &S::m_HeadsetServiceState, C, O::HAG_DisconnectHeadset, "uuid", 0x111E, 0, HEADSET_CONFIG_SUCCESS, DG},
      {"mono disconnect refused", &ZELConfig::DisconnectMonoHeadset, kHeadset, &S::m_HeadsetServiceState, C, O::HAG_DisconnectHeadset, "uuid", 0x111E, kFail, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET, C},
      {"mono disconnect while disconnected", &ZELConfig::DisconnectMonoHeadset, kHeadset, &S::m_HeadsetServiceState, D, std::nullopt, nullptr, 0, 0, HEADSET_CONFIG_SUCCESS, D},
      {"stereo connect", &ZELConfig::ConnectStereoHeadset, kHeadset, &S::m_StereoHeadsetServiceState, D, O::HAG_ConnectHeadsetUuid, "uuid", 0x110B, 0, HEADSET_CONFIG_SUCCESS, CG},
      {"stereo connect refused", &ZELConfig::ConnectStereoHeadset, kHeadset, &S::m_StereoHeadsetServiceState, D, O::HAG_ConnectHeadsetUuid, "uuid", 0x110B, kFail, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET, D},
      {"stereo disconnect", &ZELConfig::DisconnectStereoHeadset, kHeadset, &S::m_StereoHeadsetServiceState, C, O::HAG_DisconnectHeadset, "uuid", 0x110B, 0, HEADSET_CONFIG_SUCCESS, DG},
      {"stereo disconnect refused", &ZELConfig::DisconnectStereoHeadset, kHeadset, &S::m_StereoHeadsetServiceState, C, O::HAG_DisconnectHeadset, "uuid", 0x110B, kFail, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET, C},
      {"speaker phone start", &ZELConfig::StartComputerSpeakerPhone, kPhone, &S::m_AGserviceState, D, O::HSP_ConnectGatewayUuid, "uuid", 0x1112, 0, CONFIG_SUCCESS, CG},
      {"speaker phone start refused", &ZELConfig::StartComputerSpeakerPhone, kPhone, &S::m_AGserviceState, D, O::HSP_ConnectGatewayUuid, "uuid", 0x1112, kFail, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET, D},
      {"speaker phone stop", &ZELConfig::StopComputerSpeakerPhone, kPhone, &S::m_AGserviceState, C, O::HSP_DisconnectGateway, "uuid", 0x1108, 0, CONFIG_SUCCESS, DG},
      {"speaker phone stop refused", &ZELConfig::StopComputerSpeakerPhone, kPhone, &S::m_AGserviceState, C, O::HSP_DisconnectGateway, "uuid", 0x1108, kFail, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET, C},
      {"audio source connect", &ZELConfig::ConnectAudioSource, kPhone, &S::m_AudioSourceServiceState, D, O::HSP_ConnectGatewayUuid, "uuid", 0x110A, 0, CONFIG_SUCCESS, CG},
      {"audio source connect refused", &ZELConfig::ConnectAudioSource, kPhone, &S::m_AudioSourceServiceState, D, O::HSP_ConnectGatewayUuid, "uuid", 0x110A, kFail, AUDIO_SOURCE_ERROR_CONNECTING, D},
      {"audio source disconnect, always", &ZELConfig::DisconnectAudioSource, kPhone, &S::m_AudioSourceServiceState, D, O::HSP_DisconnectGateway, "uuid", 0x110B, 0, CONFIG_SUCCESS, DG},
      {"audio source disconnect refused", &ZELConfig::DisconnectAudioSource, kPhone, &S::m_AudioSourceServiceState, C, O::HSP_DisconnectGateway, "uuid", 0x110B, kFail, AUDIO_SOURCE_ERROR_DISCONNECTING, C},
      {"video connect, always", &ZELConfig::ConnectVDPSource, kPhone, &S::m_vdpSourceState, C, O::VdpConnectToSource, nullptr, 0, 0, HEADSET_CONFIG_SUCCESS, CG},
      {"video connect refused", &ZELConfig::ConnectVDPSource, kPhone, &S::m_vdpSourceState, D, O::VdpConnectToSource, nullptr, 0, kFail, VDP_ERROR_CONNECTING, D},
      {"video disconnect", &ZELConfig::DisconnectVDPSource, kPhone, &S::m_vdpSourceState, C, O::VdpDisconnect, nullptr, 0, 0, HEADSET_CONFIG_SUCCESS, DG},
      {"video disconnect refused", &ZELConfig::DisconnectVDPSource, kPhone, &S::m_vdpSourceState, C, O::VdpDisconnect, nullptr, 0, kFail, VDP_ERROR_DISCONNECTING, C},
  };
  auto phone = Armed(kPhone);
  auto headset = Armed(kHeadset);
  for (const Case& c : cases) {
    ZELConfig& config = c.device == kPhone ? *phone : *headset;
    ZELConfigState& s = ZELConfigAccess::State(config);
    (s.*c.state) = c.start;
    m_server->ClearCalls();
    if (c.op) m_server->ScriptResult(*c.op, c.answer);
    EXPECT_EQ((config.*c.member)(), c.result) << c.name;
    EXPECT_EQ(config.m_dwLastError, c.result) << c.name;
    EXPECT_EQ((s.*c.state).load(), c.end) << c.name;
    std::vector<sim::StackCall> requests;
    for (const auto& call : m_server->Calls())
      if (call.op != sim::StackOp::GapGetApplicationState && call.op != sim::StackOp::GapGetServiceState)
        requests.push_back(call);
    if (!c.op) {
      EXPECT_TRUE(requests.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(requests.size(), 1u) << c.name;
    EXPECT_EQ(requests[0].op, *c.op) << c.name;
    if (c.argument) {
      EXPECT_EQ(requests[0].Number(c.argument), c.value) << c.name;
    }
    if (requests[0].Has("address")) {
      EXPECT_EQ(requests[0].Text("address"), sim::FormatAddress(c.device)) << c.name;
    }
    EXPECT_EQ(config.m_dwExtendedError, c.answer) << c.name;
    m_server->ClearScripts();
  }
  EXPECT_TRUE(Traced("ZELConfig::DisconnectStereoHeadset.  HAG_Disconnect* failed.  Error = ox81000006"));
  EXPECT_TRUE(Traced("ZELConfig::ConnectAudioSource. HSP_DisconnectGateway failed.  Error = 0x81000006 "));
}

TEST_F(AudioTest, ALinkEventBeforeTheMemberReturnsLeavesTheRoleConnected) {
  auto headset = Armed(kHeadset);
  m_server->SetLinkEventTiming(sim::StackServer::LinkEventTiming::BeforeReturn);
  ASSERT_EQ(headset->ConnectMonoHeadset(), HEADSET_CONFIG_SUCCESS);
  EXPECT_EQ(headset->getHeadsetServiceState(), ZEL_ITEM_STATE_CONNECTED);
  // Connected, it can be disconnected again, and the early event wins there too.
  ASSERT_EQ(headset->DisconnectMonoHeadset(), HEADSET_CONFIG_SUCCESS);
  EXPECT_EQ(headset->getHeadsetServiceState(), ZEL_ITEM_STATE_DISCONNECTED);

  // Held events: the request's own state shows until they arrive.
  m_server->SetLinkEventTiming(sim::StackServer::LinkEventTiming::Held);
  ASSERT_EQ(headset->ConnectStereoHeadset(), HEADSET_CONFIG_SUCCESS);
  EXPECT_EQ(headset->getStereoHeadsetServiceState(), ZEL_ITEM_STATE_CONNECTING);
  EXPECT_GT(m_server->ReleaseHeldLinkEvents(), 0);
  EXPECT_TRUE(WaitUntil([&] { return headset->getStereoHeadsetServiceState() == ZEL_ITEM_STATE_CONNECTED; }));
}

TEST_F(AudioTest, WithoutAnSdkObjectNothingIsAskedAndEveryMemberFails) {
  struct Case {
    const char* name;
    Member member;
    ZEL_CONFIG_RETCODE failure;
  };
  const Case cases[] = {
      {"ConnectMonoHeadset", &ZELConfig::ConnectMonoHeadset, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET},
      {"ConnectStereoHeadset", &ZELConfig::ConnectStereoHeadset, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET},
      {"StartComputerSpeakerPhone", &ZELConfig::StartComputerSpeakerPhone, HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET},
      {"ConnectAudioSource", &ZELConfig::ConnectAudioSource, AUDIO_SOURCE_ERROR_CONNECTING},
      {"DisconnectAudioSource", &ZELConfig::DisconnectAudioSource, AUDIO_SOURCE_ERROR_DISCONNECTING},
      {"ConnectVDPSource", &ZELConfig::ConnectVDPSource, VDP_ERROR_CONNECTING},
      {"DisconnectVDPSource", &ZELConfig::DisconnectVDPSource, VDP_ERROR_DISCONNECTING},
  };
  const Case disconnects[] = {
      {"DisconnectMonoHeadset", &ZELConfig::DisconnectMonoHeadset, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET},
      {"DisconnectStereoHeadset", &ZELConfig::DisconnectStereoHeadset, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET},
      {"StopComputerSpeakerPhone", &ZELConfig::StopComputerSpeakerPhone, HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET},
  };
  ZELConfig never(kPhone);  // no Initialize
  auto uninitialized = Armed(kPhone);
  uninitialized->Uninitialize();
  auto refused = std::make_unique<ZELConfig>(kHeadset);
  m_server->ScriptResult(sim::StackOp::ConnectToServer, sim::kStackServerNotRunning);
  EXPECT_EQ(refused->Initialize(), ERROR_CONNECT_SERVER);
  refused->Uninitialize();
  for (ZELConfig* config : {&never, uninitialized.get(), refused.get()}) {
    ZELConfigState& s = ZELConfigAccess::State(*config);
    m_server->ClearCalls();
    for (const Case& c : cases) {
      EXPECT_EQ(((*config).*c.member)(), c.failure) << c.name;
      EXPECT_EQ(config->m_dwExtendedError, ORV_ERROR_NOT_CONNECTED) << c.name;
    }
    s.m_HeadsetServiceState = s.m_StereoHeadsetServiceState = s.m_AGserviceState = ZEL_ITEM_STATE_CONNECTED;
    for (const Case& c : disconnects) EXPECT_EQ(((*config).*c.member)(), c.failure) << c.name;
    EXPECT_EQ(s.m_HeadsetServiceState.load(), ZEL_ITEM_STATE_CONNECTED);
    EXPECT_EQ(s.m_vdpSourceState.load(), ZEL_ITEM_STATE_DISCONNECTED);
    EXPECT_EQ(s.m_AudioSourceServiceState.load(), ZEL_ITEM_STATE_DISCONNECTED);
    EXPECT_FALSE(config->IsAVorHFConnected());
    EXPECT_FALSE(config->IsStereoConnected());
    EXPECT_FALSE(config->IsHidServiceConnected(true));
    config->HidInitialize();
    EXPECT_FALSE(config->ConnectHid());
    EXPECT_FALSE(config->EnableVRSkypeIntegration());
    EXPECT_FALSE(config->DisableVRSkypeIntegration());
    config->HidUninitialize();
    EXPECT_TRUE(m_server->Calls().empty());
  }
}

TEST_F(AudioTest, AnyDeviceQueriesNeedBothOrEitherRole) {
  struct Case {
    std::uint16_t phoneRole;  // 0: none
    std::uint16_t headsetRole;
    bool avOrHf;
    bool stereo;
  };
  const Case cases[] = {
      {0, 0, false, false},           {0x110A, 0, false, false},      {0x1112, 0, false, false},
      {0x110A, 0x110B, false, true},  {0x1112, 0x111E, false, true},  {0, 0x110B, false, true},
  };
  auto phone = Armed(kPhone);
  for (const Case& c : cases) {
    for (auto [device, role] : {std::pair{kPhone, 0x110A}, {kPhone, 0x1112}, {kHeadset, 0x110B}, {kHeadset, 0x111E}})
      m_server->SetLinkState(device, static_cast<std::uint16_t>(role), sim::kStackStateDisconnected);
    if (c.phoneRole) m_server->SetLinkState(kPhone, c.phoneRole, sim::kStackStateConnected);
    if (c.headsetRole) m_server->SetLinkState(kHeadset, c.headsetRole, sim::kStackStateConnected);
    EXPECT_EQ(phone->IsAVorHFConnected(), c.avOrHf) << c.phoneRole << " " << c.headsetRole;
    EXPECT_EQ(phone->IsStereoConnected(), c.stereo) << c.phoneRole << " " << c.headsetRole;
  }
  m_server->SetLinkState(kPhone, 0x110A, sim::kStackStateConnected);
  m_server->SetLinkState(kPhone, 0x1112, sim::kStackStateConnected);
  EXPECT_TRUE(phone->IsAVorHFConnected());
  const auto last = m_server->Calls(sim::StackOp::GapGetApplicationState).back();
  EXPECT_EQ(last.Text("address"), "ff:ff:ff:ff:ff:ff");
  m_server->ScriptResult(sim::StackOp::GapGetApplicationState, 0x81000001);
  EXPECT_FALSE(phone->IsAVorHFConnected());
  EXPECT_TRUE(Traced("ZELConfig::IsAVorHFConnected GapGetApplicationState failed. error =0x81000001"));
}

TEST_F(AudioTest, SavingStoresContactAccessDefaultAudioAndNotifications) {
  struct Case {
    ZEL_HEADSET_CONTACT_ACCESS access;
    DWORD handsfreeCfg;  // stored before was 7
    DWORD audio, video, notify;
  };
  const Case cases[] = {
      {HEADSET_NO_CONTACT_ACCESS, 7, 1, 0, 1},
      {HEADSET_CONTACT_ACCESS, 2, 0, 1, 2},
      {HEADSET_CONTACT_AUTHORIZE, 3, 1, 1, 3},
      {HEADSET_CONTACT_AUTHORIZE, 3, 2, 0, 0},  // only 1 counts as on
  };
  auto headset = Armed(kHeadset);
  const std::u16string notifications =
      u"Software\\Veltrix\\BTConfig\\Notifications\\" + RecordPath(kHeadset).substr(RecordPath(kHeadset).rfind(u'\\') + 1);
  ASSERT_FALSE(config_test::KeyExists(HKEY_CURRENT_USER, notifications));
  for (const Case& c : cases) {
    config_test::SetDword(HKEY_LOCAL_MACHINE, RecordPath(kHeadset), u"HandsfreeCfg", 7);
    headset->SetContactAccess(c.access);
    headset->SetDefaultSkypeApplication(9);
    headset->SetAudioNotification(c.audio);
    headset->SetVisualNotification(c.video);
    for (Member save : {&ZELConfig::SaveMonoHeadsetConfig, &ZELConfig::SaveStereoHeadsetConfig}) {
      EXPECT_EQ(((*headset).*save)(), HEADSET_CONFIG_SUCCESS);
      EXPECT_EQ(StoredDword(HKEY_LOCAL_MACHINE, RecordPath(kHeadset), u"HandsfreeCfg"), c.handsfreeCfg);
      EXPECT_EQ(StoredDword(HKEY_LOCAL_MACHINE, RecordPath(kHeadset), u"DefaultAudio"), 9u);
      EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, notifications, u"Notify"), c.notify);
    }
  }
  EXPECT_EQ(headset->GetDefaultSkypeApplication(), 9u);
  EXPECT_EQ(headset->GetContactAccess(), HEADSET_CONTACT_AUTHORIZE);
}

TEST_F(AudioTest, ASaveTheRegistryRefusesIsReportedAsAFailure) {
  auto headset = Armed(kHeadset);
  headset->SetContactAccess(HEADSET_CONTACT_ACCESS);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_EQ(headset->SaveMonoHeadsetConfig(), HEADSET_CONFIG_ERRORREADINGCONFIG);
  EXPECT_EQ(headset->m_dwExtendedError, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(headset->SetAllowHFCalls(false));
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(StoredDword(HKEY_LOCAL_MACHINE, RecordPath(kHeadset), u"HandsfreeCfg"), 2u);  // the default, untouched
  EXPECT_TRUE(headset->GetAllowHFCalls());

  // A record that is gone cannot be read: nothing is written, nothing is made again.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, RecordPath(kHeadset).c_str());
  EXPECT_EQ(headset->SaveStereoHeadsetConfig(), HEADSET_CONFIG_ERRORREADINGCONFIG);
  EXPECT_TRUE(Traced("ZELConfig::SaveStereoHeadsetConfig.  cfgDev.Read failed.  Error = 0x2"));
  EXPECT_FALSE(config_test::KeyExists(HKEY_LOCAL_MACHINE, RecordPath(kHeadset)));
}

TEST_F(AudioTest, RecordMembersChangeOneValueAndNothingWithoutARecord) {
  struct Case {
    const char* name;
    std::function<bool(ZELConfig&)> change;
    const char16_t* value;
    DWORD stored;
    std::function<std::uint32_t(ZELConfig&)> read;
  };
  const Case cases[] = {
      {"allow HF calls off", [](ZELConfig& c) { return c.SetAllowHFCalls(false); }, u"AllowHFCalls", 0,
       [](ZELConfig& c) { return std::uint32_t{c.GetAllowHFCalls()}; }},
      {"allow HF calls on", [](ZELConfig& c) { return c.SetAllowHFCalls(true); }, u"AllowHFCalls", 1,
       [](ZELConfig& c) { return std::uint32_t{c.GetAllowHFCalls()}; }},
      {"connect headset", [](ZELConfig& c) { return c.UpdateSupportedAudioService(5); }, u"ConnectHeadset", 5, nullptr},
      {"need SCO", [](ZELConfig& c) { return c.NeedSCO(0); }, u"NeedSCO", 0, [](ZELConfig& c) { return c.GetNeedSCO(); }},
      {"paired as HID", [](ZELConfig& c) { return c.SetPairAsHid(); }, u"PairedAsHID", 1,
       [](ZELConfig& c) { return c.IsPairedAsHid(); }},
      {"not paired as HID", [](ZELConfig& c) { return c.UnsetPairAsHid(); }, u"PairedAsHID", 0,
       [](ZELConfig& c) { return c.IsPairedAsHid(); }},
  };
  auto headset = Armed(kHeadset);
  for (const Case& c : cases) {
    EXPECT_TRUE(c.change(*headset)) << c.name;
    EXPECT_EQ(StoredDword(HKEY_LOCAL_MACHINE, RecordPath(kHeadset), c.value), c.stored) << c.name;
    if (c.read) {
      EXPECT_EQ(c.read(*headset), c.stored) << c.name;
    }
  }
  EXPECT_TRUE(Traced("m_dwNeedSCO = 0"));
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, RecordPath(kHeadset).c_str());
  for (const Case& c : cases) EXPECT_FALSE(c.change(*headset)) << c.name;
  EXPECT_FALSE(config_test::KeyExists(HKEY_LOCAL_MACHINE, RecordPath(kHeadset)));
  headset->Uninitialize();  // no record object any more
  for (const Case& c : cases) EXPECT_FALSE(c.change(*headset)) << c.name;
  EXPECT_EQ(headset->IsPairedAsHid(), 0u);
}

}  // namespace
}  // namespace api_test
