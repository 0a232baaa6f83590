// The callback model: native callbacks find their instance by index, the armed and address
// rules of each member, and what reaches the caller.
#include "api/trampolines.h"
#include "api/zel_config_state.h"
#include "package/event_trace/event_trace_library.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

// Events take two ways in. Fire sends them through the test server as the stack would, and Headset
// calls the native callback directly, which also reaches indices whose instance has gone.
class CallbackTest : public ApiTest {
 protected:
  // An initialised and armed instance of the device whose status calls carry userData.
  std::unique_ptr<ZELConfig> Armed(sim::Address device, StatusRecorder& recorder, int userData) {
    SaveDeviceRecord(device, "device");
    auto config = std::make_unique<ZELConfig>(device);
    EXPECT_EQ(config->Initialize(), CONFIG_SUCCESS);
    // Setting the callbacks is what arms the instance. Until then its events raise nothing.
    config->SetCallbacks(recorder.Callback(), UserData(userData), nullptr, UserData());
    return config;
  }
  void Fire(sim::StackEventKind kind, sim::Address address, std::uint32_t status, std::uint16_t uuid = 0) {
    sim::StackEvent e;
    e.kind = kind;
    e.address = address;
    e.status = status;
    // The address is filled in twice, for the event and for its service, so one helper can serve
    // all kinds of events.
    e.service.address = address;
    e.service.uuid16 = uuid;
    m_server->Fire(e);
    // Waiting until the server is idle lets a test check counts and states right after the call.
    m_server->WaitIdle();
  }
  static void Headset(DWORD index, sim::Address address, OrvRc status) {
    Bda bda = ToBda(address);
    DEV_CLASS devClass = {};
    BD_NAME name = {};
    // The index travels in the callback's user data parameter, and that is how the native function
    // finds its instance. The class and the name are left empty.
    HSPStateChangeCallbackExt(IndexAsUserData(index), bda.data(), devClass, name, 0, status);
  }

  StatusRecorder m_first;
  StatusRecorder m_second;
};

TEST_F(CallbackTest, AnIndexKeepsNamingItsInstanceAfterAnEarlierOneLeaves) {
  auto first = Armed(kPhone, m_first, 1);
  auto second = Armed(kHeadset, m_second, 2);
  ASSERT_EQ(second->InstanceIndex(), first->InstanceIndex() + 1);
  const DWORD firstIndex = first->InstanceIndex();
  // The earlier instance leaves while the later one stays. If the indices moved up to close the
  // gap, the second index would no longer lead to the second instance.
  first->Uninitialize();
  Headset(second->InstanceIndex(), kHeadset, 0);
  // The index of the instance that has left leads nowhere, and the call does not fall through to
  // the other instance.
  Headset(firstIndex, kPhone, 0);
  ASSERT_EQ(m_second.Count(), 1u);
  EXPECT_EQ(m_second.Calls()[0].bda, kHeadset);
  EXPECT_EQ(m_second.Calls()[0].userData, 2);
  EXPECT_EQ(m_first.Count(), 0u);
  // Through the stack server too: the first instance's SDK object is gone, the second's stays.
  Fire(sim::StackEventKind::HeadsetStatus, kHeadset, 0);
  EXPECT_EQ(m_second.Count(), 2u);
  EXPECT_EQ(m_first.Count(), 0u);
}

TEST_F(CallbackTest, AnIndexThatNamesNoInstanceDoesNothing) {
  auto config = Armed(kPhone, m_first, 1);
  // The index lies far beyond the ones given out, so the lookup itself has to cope with it.
  Headset(config->InstanceIndex() + 1000, kPhone, 0);
  EXPECT_EQ(m_first.Count(), 0u);
}

TEST_F(CallbackTest, AMemberReachedAfterUninitializeIsTracedAndIgnored) {
  auto config = Armed(kPhone, m_first, 1);
  config->Uninitialize();
  // Clearing the trace first makes sure that the line found below comes from these two calls and
  // not from the shutdown.
  zel::package::ClearEventTraceCalls();
  const Bda bda = ToBda(kPhone);
  // The object still exists and only its shutdown flag is set, so the members can be called
  // directly. They must return before they use the missing class and name.
  config->HSPStateChangeCallback(bda.data(), nullptr, nullptr, 0, 0);
  config->VDPStatusChangeCallback(ORV_VDP_STATUS_CONNECTED, bda.data());
  EXPECT_TRUE(Traced("+ZELConfig m_fShutdown"));
  EXPECT_EQ(m_first.Count(), 0u);
}

TEST_F(CallbackTest, NothingIsRaisedBeforeTheInstanceIsArmed) {
  SaveDeviceRecord(kPhone, "device");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  Fire(sim::StackEventKind::HeadsetStatus, kPhone, 0);
  config.SetCallbacks(m_first.Callback(), UserData(1), nullptr, UserData());
  // The event from before the arming is dropped. It is not kept and delivered once the callbacks
  // are set.
  EXPECT_EQ(m_first.Count(), 0u);
  Fire(sim::StackEventKind::HeadsetStatus, kPhone, 0);
  EXPECT_EQ(m_first.Count(), 1u);
}

TEST_F(CallbackTest, HeadsetStatusOfTheDeviceRefreshesTheStatesAndPassesTheStatus) {
  auto config = Armed(kPhone, m_first, 1);
  // This changes the link on the server itself, so the state read below has come from a refresh
  // and not from a status the test passed in.
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, true));
  m_server->WaitIdle();
  EXPECT_EQ(config->getAGServiceState(), ZEL_ITEM_STATE_CONNECTED);
  ASSERT_GE(m_first.Count(), 1u);
  Fire(sim::StackEventKind::HeadsetStatus, kPhone, ORV_ERROR_CONNECTION_FAILED);
  EXPECT_EQ(m_first.Calls().back().status, static_cast<std::int32_t>(ORV_ERROR_CONNECTION_FAILED));
  // The link change may have raised more than one call, so the count is taken here and compared,
  // not assumed.
  const size_t before = m_first.Count();
  Fire(sim::StackEventKind::HeadsetStatus, kHeadset, 0);
  // This status is for the right device but is only traced. The event before it has an ordinary
  // status but the wrong device, so each one fails for a single reason.
  Fire(sim::StackEventKind::HeadsetStatus, kPhone, ORV_AUDIO_DEMAND_HEADSET_NOT_CONNECTED);
  EXPECT_EQ(m_first.Count(), before);
  EXPECT_TRUE(Traced("+ZELConfig::HSPStateChangeCallback got ORV_AUDIO_DEMAND_HEADSET_NOT_CONNECTED"));
}

TEST_F(CallbackTest, LocalServiceStateRaisesStatusZeroOnlyForTheDevicesAudioAndMessageServices) {
  auto config = Armed(kPhone, m_first, 1);
  // Each of these events breaks one condition only: the first has an audio service of another
  // device, the second has this device but a service outside the list.
  Fire(sim::StackEventKind::LocalServiceState, kStranger, 0, 0x1108);
  Fire(sim::StackEventKind::LocalServiceState, kPhone, 0, 0x1105);
  EXPECT_EQ(m_first.Count(), 0u);
  // Each of the seven services raises exactly one call, hence the seven below.
  for (std::uint16_t uuid : {0x1108, 0x1112, 0x111E, 0x111F, 0x110A, 0x110B, 0x1132})
    Fire(sim::StackEventKind::LocalServiceState, kPhone, 0, uuid);
  ASSERT_EQ(m_first.Count(), 7u);
  for (const StatusRecorder::Call& call : m_first.Calls()) {
    EXPECT_EQ(call.bda, kPhone);
    EXPECT_EQ(call.userData, 1);
    EXPECT_EQ(call.status, 0);
  }
}

TEST_F(CallbackTest, VideoStatusSetsTheDevicesStateAndRaisesForAnyDevice) {
  auto config = Armed(kPhone, m_first, 1);
  // The event of another device is still passed on, so it counts as the first of the three calls,
  // but this instance's own state stays as it was.
  Fire(sim::StackEventKind::VdpStatus, kHeadset, ORV_VDP_STATUS_CONNECTED);
  EXPECT_EQ(config->getVDPSourceState(), ZEL_ITEM_STATE_DISCONNECTED);
  Fire(sim::StackEventKind::VdpStatus, kPhone, ORV_VDP_STATUS_CONNECTED);
  EXPECT_EQ(config->getVDPSourceState(), ZEL_ITEM_STATE_CONNECTED);
  // An error ends the connected state and reaches the caller as its own number, while a connection
  // arrives as 0.
  Fire(sim::StackEventKind::VdpStatus, kPhone, ORV_ERROR_NO_LINK);
  EXPECT_EQ(config->getVDPSourceState(), ZEL_ITEM_STATE_DISCONNECTED);
  const std::vector<StatusRecorder::Call> calls = m_first.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].status, 0);
  EXPECT_EQ(calls[1].status, 0);
  EXPECT_EQ(calls[2].status, static_cast<std::int32_t>(ORV_ERROR_NO_LINK));
}

TEST_F(CallbackTest, LanAccessStateFollowsTheErrorAndRaisesForTheDevice) {
  auto config = Armed(kPhone, m_first, 1);
  Fire(sim::StackEventKind::LapState, kPhone, 0);
  // The server has no such link, so the connected state is taken from the event alone. Only a
  // failure makes the instance ask the server.
  EXPECT_EQ(config->getLAPState(), ZEL_ITEM_STATE_CONNECTED);
  // A failure refreshes the row from the stack server, which has no such link.
  Fire(sim::StackEventKind::LapState, kPhone, ORV_ERROR_CONNECTION_FAILED);
  EXPECT_EQ(config->getLAPState(), ZEL_ITEM_STATE_DISCONNECTED);
  Fire(sim::StackEventKind::LapState, kHeadset, 0);
  // The third event is for another device and adds nothing to the two before it.
  EXPECT_EQ(m_first.Count(), 2u);
  EXPECT_TRUE(Traced("+ZELConfig::LapStateChangeCallback Error=( 0 )"));
}

TEST_F(CallbackTest, ActiveSyncStateRaisesOnlyWhenItChanges) {
  auto config = Armed(kPhone, m_first, 1);
  Fire(sim::StackEventKind::ActiveSyncState, kPhone, 1);
  EXPECT_EQ(config->getActiveSyncState(), ZEL_ITEM_STATE_CONNECTED);
  // The state is connected already, so the repeat raises nothing. With the next event, which is
  // for another device, just one of the three gets through.
  Fire(sim::StackEventKind::ActiveSyncState, kPhone, 1);
  Fire(sim::StackEventKind::ActiveSyncState, kHeadset, 0);
  ASSERT_EQ(m_first.Count(), 1u);
  EXPECT_EQ(m_first.Calls()[0].status, 1);
}

TEST_F(CallbackTest, MessageAccessStatusGoesToItsCallbackAndChangesTheState) {
  auto config = Armed(kPhone, m_first, 1);
  struct MapCall {
    BDAddress bda;
    std::uint32_t cod;
    std::u16string name;
    std::int32_t status;
  };
  std::vector<MapCall> calls;
  // This callback has its own user data and gets the class and the name as well, which the
  // recorder's status calls do not check here.
  config->SetOnMAPStatusChangedCallback(
      [&](BDAddress bda, std::uint32_t cod, const std::u16string& name, std::int32_t, std::int32_t status,
          const UserData&) {
        calls.push_back({bda, cod, name, status});
      },
      UserData());
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1132, true));
  m_server->WaitIdle();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].bda, kPhone);
  EXPECT_EQ(calls[0].cod, 0x5A020Cu);
  // The name is not the "device" that Armed saved in the record, so it comes from the server's
  // side.
  EXPECT_EQ(calls[0].name, u"Mira's phone");
  EXPECT_EQ(config->getMapServiceState(), ZEL_ITEM_STATE_CONNECTED);
  // The general status callback is raised as well as the message one.
  ASSERT_GE(m_first.Count(), 1u);
  Fire(sim::StackEventKind::MapStatus, kHeadset, 0);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CallbackTest, HidStateOfTheDeviceReachesTheHidCallback) {
  auto config = Armed(kPhone, m_first, 1);
  std::vector<std::pair<bool, int>> calls;
  // The user data is 7 here and 1 for the status callback, so the pairs below also show that each
  // callback gets its own.
  config->SetOnHidDeviceConnectDisconnectCallback(
      [&](bool connected, const UserData& ud) { calls.emplace_back(connected, std::any_cast<int>(ud)); }, UserData(7));
  // Status 0 means connected and an error means disconnected, which gives true and then false. The
  // third event is for another device: it is traced and not passed on.
  Fire(sim::StackEventKind::HidDeviceState, kPhone, 0);
  Fire(sim::StackEventKind::HidDeviceState, kPhone, ORV_ERROR_NO_LINK);
  Fire(sim::StackEventKind::HidDeviceState, kHeadset, 0);
  EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 7}, {false, 7}}));
  EXPECT_TRUE(Traced("HID connected 0, 0"));
  EXPECT_TRUE(Traced("different bda"));
}

}  // namespace
}  // namespace api_test
