// COrvAPI's links: audio in both directions, video, the HID role, their refusals, the events
// each raises, and the ActiveSync and voice-recognition requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "tests/package/sdk/sdk_test_world.h"

namespace zel::package::sdk::test {
namespace {
using ::testing::ElementsAre;

// Status values of the events, each as "kind:status".
struct Events {
  // Callbacks append while a test may be copying the list, so both sides take this lock.
  std::mutex mutex;
  std::vector<std::string> seen;
  void Add(std::string s) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(std::move(s));
  }
};
Events& E(void* ud) { return *static_cast<Events*>(ud); }
// Keeps only the status. Connect and disconnect both give "gateway:0", so the "local" event that
// follows is what tells them apart. The prefix names the callback, not the remote device: linking
// a headset raises "gateway", and linking a gateway raises "headset".
void OnGateway(void* ud, BD_ADDR, DEV_CLASS, BD_NAME, DWORD, OrvRc status) {
  E(ud).Add("gateway:" + std::to_string(status));
}
void OnHeadset(void* ud, BD_ADDR, DEV_CLASS, BD_NAME, DWORD, OrvRc status) {
  E(ud).Add("headset:" + std::to_string(status));
}
// The class is printed in decimal, as std::to_string does: 0x111E appears as 4382. After the
// equals sign comes the state, 2 for a connected link and 1 for a disconnected one.
void OnLocal(void* ud, tBT_SERVICE_INFO* info) {
  const GUID guid = info->guidServiceClass;
  E(ud).Add("local:" + std::to_string(guid.Data1) + "=" + std::to_string(info->dwState));
}
void OnVdp(void* ud, OrvRc status, BD_ADDR) { E(ud).Add("vdp:" + std::to_string(status)); }
void OnHid(void* ud, BD_ADDR, OrvRc status, LONGLONG channel) {
  // Notes just whether a channel was given, so the expected strings do not depend on its value.
  E(ud).Add("hid:" + std::to_string(status) + (channel ? "+channel" : ""));
}

// Registers five callbacks on one Events object, so the sequence a test sees also shows the order
// between different kinds of event, not only within one.
class LinksTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    m_api = Connected();
    ASSERT_EQ(m_api->SetOnHeadsetGatewayStatusCallback(OnGateway, &m_events), ORV_SUCCESS);
    ASSERT_EQ(m_api->SetOnHeadsetStatusCallback(OnHeadset, &m_events), ORV_SUCCESS);
    ASSERT_EQ(m_api->SetOnLocalServiceStateCallback(OnLocal, &m_events), ORV_SUCCESS);
    ASSERT_EQ(m_api->SetOnVDPStatusCallback(OnVdp, &m_events), ORV_SUCCESS);
    ASSERT_EQ(m_api->SetOnHidDeviceStateCallback(OnHid, &m_events), ORV_SUCCESS);
  }
  // m_events is declared after m_api and so destroyed before it; clearing the callbacks keeps an
  // event from reaching it after that.
  void TearDown() override { m_api->ClearAllCallbacks(); }
  // Waits for the server to go idle first, so that events still on their way are included. It
  // copies without clearing: the result covers everything since SetUp.
  std::vector<std::string> Seen() {
    m_server->WaitIdle();
    std::lock_guard<std::mutex> lock(m_events.mutex);
    return m_events.seen;
  }
  // A failed query is reported as a test failure and gives 0, so callers can compare the state
  // directly.
  DWORD State(const Bda& bda, WORD uuid) {
    DWORD state = 0;
    EXPECT_EQ(m_api->GapGetApplicationState(bda.data(), ServiceGuid(uuid), "", &state), ORV_SUCCESS);
    return state;
  }

  std::unique_ptr<COrvAPI> m_api;
  Events m_events;
};

TEST_F(LinksTest, HeadsetConnectAndDisconnectRaiseEventsAndMoveTheWorld) {
  ASSERT_EQ(m_api->HAG_ConnectHeadsetUuid(m_headset.data(), "Hands-Free unit", 0x111E), ORV_SUCCESS);
  EXPECT_EQ(State(m_headset, 0x111E), ORV_APP_STATE_CONNECTED);
  EXPECT_TRUE(m_world->Device(kHeadset)->connected);
  // A second connect while the link is up is refused and raises nothing, as is the second
  // disconnect below; that is why four events are expected in the end, two for each change that
  // took place.
  EXPECT_EQ(m_api->HAG_ConnectHeadsetUuid(m_headset.data(), "Hands-Free unit", 0x111E), ORV_ERROR_BUSY);
  ASSERT_EQ(m_api->HAG_DisconnectHeadset(m_headset.data(), 0x111E), ORV_SUCCESS);
  EXPECT_EQ(State(m_headset, 0x111E), ORV_APP_STATE_DISCONNECTED);
  EXPECT_FALSE(m_world->Device(kHeadset)->connected);
  EXPECT_EQ(m_api->HAG_DisconnectHeadset(m_headset.data(), 0x111E), ORV_ERROR_SERVICE_NOT_CONNECTED);
  EXPECT_THAT(Seen(), ElementsAre("gateway:0", "local:4382=2", "gateway:0", "local:4382=1"));
}

// One refused request: `arrange` changes the world first, `request` makes the call, `expected` is
// the code it returns.
struct RefusalCase {
  const char* name;
  std::function<void(sim::World&)> arrange;
  std::function<OrvRc(COrvAPI&)> request;
  OrvRc expected;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class LinkRefusalTest : public LinksTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LinkRefusalTest, RefusesWithoutEvents) {
  // Runs after SetUp has connected the SDK object, so the radio rows test a connected object whose
  // radio then went away.
  GetParam().arrange(*m_world);
  EXPECT_EQ(GetParam().request(*m_api), GetParam().expected);
  // Seen() waits for the server, so an event raised late by a refused request would be caught as
  // well.
  EXPECT_TRUE(Seen().empty());
}

// At namespace scope, so the table's lambdas can use them without a capture and the pointers from
// data() stay valid while the tests run.
const Bda kPhoneBda = ToBda(kPhone), kHeadsetBda = ToBda(kHeadset), kStrangerBda = ToBda(kStranger),
          kNowhereBda = ToBda(kNowhere);
// For rows that need no preparation; calling an empty std::function would throw.
void Nothing(sim::World&) {}

// Each row isolates one cause. The stranger does offer 0x1108, so its refusal comes from not being
// paired, while the paired phone does not offer that class. The disconnect row fails because
// HSP_DisconnectGateway expects the computer's own role, and 0x1112 is the phone's side.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkRefusalTest,
    ::testing::Values(
        RefusalCase{"gateway class asked of the headset side", Nothing,
                    [](COrvAPI& a) { return a.HAG_ConnectHeadsetUuid(kPhoneBda.data(), "", 0x1112); },
                    ORV_ERROR_INVALID_PARAMETER},
        RefusalCase{"headset class asked of the gateway side", Nothing,
                    [](COrvAPI& a) { return a.HSP_ConnectGatewayUuid(kHeadsetBda.data(), "", 0x1108); },
                    ORV_ERROR_INVALID_PARAMETER},
        RefusalCase{"unknown device", Nothing,
                    [](COrvAPI& a) { return a.HAG_ConnectHeadsetUuid(kNowhereBda.data(), "", 0x1108); },
                    ORV_ERROR_DEVICE_UNKNOWN},
        RefusalCase{"not paired", Nothing,
                    [](COrvAPI& a) { return a.HAG_ConnectHeadsetUuid(kStrangerBda.data(), "", 0x1108); },
                    ORV_ERROR_CONNECTION_FAILED},
        RefusalCase{"service not offered", Nothing,
                    [](COrvAPI& a) { return a.HAG_ConnectHeadsetUuid(kPhoneBda.data(), "", 0x1108); },
                    ORV_ERROR_SERVICE_NOT_FOUND},
        RefusalCase{"radio off", [](sim::World& w) { w.SetRadioPower(false); },
                    [](COrvAPI& a) { return a.HSP_ConnectGatewayUuid(kPhoneBda.data(), "", 0x1112); },
                    ORV_ERROR_NO_RADIO},
        RefusalCase{"no radio", [](sim::World& w) { w.SetRadio(std::nullopt); },
                    [](COrvAPI& a) { return a.HidDeviceConnect(kPhoneBda.data()); }, ORV_ERROR_NO_RADIO},
        RefusalCase{"disconnect of an unknown role", Nothing,
                    [](COrvAPI& a) { return a.HSP_DisconnectGateway(kPhoneBda.data(), 0x1112); },
                    ORV_ERROR_INVALID_PARAMETER},
        RefusalCase{"video from a device without a source", Nothing,
                    [](COrvAPI& a) { return a.VdpConnectToSource(kHeadsetBda.data()); }, ORV_ERROR_SERVICE_NOT_FOUND},
        RefusalCase{"video disconnect with none", Nothing, [](COrvAPI& a) { return a.VdpDisconnect(); },
                    ORV_ERROR_SERVICE_NOT_CONNECTED},
        RefusalCase{"HID disconnect with none", Nothing,
                    [](COrvAPI& a) { return a.HidDeviceDisonnect(kPhoneBda.data()); },
                    ORV_ERROR_SERVICE_NOT_CONNECTED}));

TEST_F(LinksTest, GatewayDisconnectEndsTheLinksOfTheComputersRole) {
  // Brings up three links to the same phone, so that each disconnect below can be seen to end its
  // own and leave the others.
  for (WORD uuid : {0x1112, 0x111F, 0x110A})
    ASSERT_EQ(m_api->HSP_ConnectGatewayUuid(m_phone.data(), "", uuid), ORV_SUCCESS) << uuid;
  // The class passed in names the computer's role, not the phone's service: 0x110B ends the link
  // to 0x110A, and 0x111E below ends the one to 0x111F.
  ASSERT_EQ(m_api->HSP_DisconnectGateway(m_phone.data(), 0x110B), ORV_SUCCESS);  // as audio sink: the source
  EXPECT_EQ(State(m_phone, 0x110A), ORV_APP_STATE_DISCONNECTED);
  EXPECT_EQ(State(m_phone, 0x1112), ORV_APP_STATE_CONNECTED);
  ASSERT_EQ(m_api->HSP_DisconnectGateway(m_phone.data(), 0x111E), ORV_SUCCESS);  // as hands-free: its gateway
  EXPECT_EQ(State(m_phone, 0x111F), ORV_APP_STATE_DISCONNECTED);
  EXPECT_EQ(State(m_phone, 0x1112), ORV_APP_STATE_CONNECTED);
  // Zero names no role and ends what is left, here the 0x1112 link. With nothing left, the same
  // call reports that no service is connected.
  ASSERT_EQ(m_api->HSP_DisconnectGateway(m_phone.data(), 0), ORV_SUCCESS);
  EXPECT_EQ(State(m_phone, 0x1112), ORV_APP_STATE_DISCONNECTED);
  EXPECT_EQ(m_api->HSP_DisconnectGateway(m_phone.data(), 0), ORV_ERROR_SERVICE_NOT_CONNECTED);
  // The world's flag for the device drops once its last link has ended.
  EXPECT_FALSE(m_world->Device(kPhone)->connected);
}

TEST_F(LinksTest, VideoSourceHasOneLinkAndReportsItsState) {
  // Both start at 9 so that the idle state and the zero address are seen to be written.
  DWORD state = 9;
  ULONGLONG address = 9;
  ASSERT_EQ(m_api->VdpGetState(&state, &address), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_VDP_STATE_IDLE);
  EXPECT_EQ(address, 0u);
  ASSERT_EQ(m_api->VdpConnectToSource(m_phone.data()), ORV_SUCCESS);
  EXPECT_EQ(m_api->VdpConnectToSource(m_phone.data()), ORV_ERROR_BUSY);
  ASSERT_EQ(m_api->VdpGetState(&state, &address), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_VDP_STATE_CONNECTED);
  EXPECT_EQ(address, kPhone);  // Windows order is the same 48-bit number
  ASSERT_EQ(m_api->VdpDisconnect(), ORV_SUCCESS);
  ASSERT_EQ(m_api->VdpGetState(&state, &address), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_VDP_STATE_IDLE);
  // Status 77 accompanies the connect and 78 the disconnect; 4867 is 0x1303, the phone's video
  // source. The refused second connect leaves no trace here.
  EXPECT_THAT(Seen(), ElementsAre("vdp:77", "local:4867=2", "vdp:78", "local:4867=1"));
}

TEST_F(LinksTest, HidRoleConnectsWithAChannelAndDisconnectsWithAFailureStatus) {
  ASSERT_EQ(m_api->HidDeviceConnect(m_phone.data()), ORV_SUCCESS);
  EXPECT_EQ(m_api->HidDeviceConnect(m_phone.data()), ORV_ERROR_BUSY);
  DWORD state = 0, handle = 0;
  // 0x1124 is not among the phone's services, yet its state can be queried once the HID link is
  // up.
  ASSERT_EQ(m_api->GapGetServiceState(m_phone.data(), ServiceGuid(0x1124), "HID Device", &state, &handle), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_APP_STATE_CONNECTED);
  ASSERT_EQ(m_api->HidDeviceDisonnect(m_phone.data()), ORV_SUCCESS);
  // The disconnect succeeds as a call but is reported with ORV_ERROR_NO_LINK and no channel, so a
  // callback cannot take an error status here for a failed request. 4388 is 0x1124.
  EXPECT_THAT(Seen(), ElementsAre("hid:0+channel", "local:4388=2", "hid:" + std::to_string(ORV_ERROR_NO_LINK),
                                  "local:4388=1"));
}

TEST_F(LinksTest, RemoteSideDroppingALinkRaisesTheSameEvents) {
  ASSERT_EQ(m_api->HSP_ConnectGatewayUuid(m_phone.data(), "Voice Gateway", 0x1112), ORV_SUCCESS);
  // Drops the link in the server without a disconnect call from this side; the events must match
  // those of a local disconnect. 4370 is 0x1112.
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, false));
  EXPECT_EQ(State(m_phone, 0x1112), ORV_APP_STATE_DISCONNECTED);
  EXPECT_THAT(Seen(), ElementsAre("headset:0", "local:4370=2", "headset:0", "local:4370=1"));
}

TEST_F(SdkTest, ActiveSyncStateIsTheDevicesAndVrOperationsAreChecked) {
  auto api = Connected();
  // Starts at 5, so the 0 below has to come from the call.
  DWORD state = 5;
  ASSERT_EQ(api->BusGetActiveSyncState(m_phone.data(), &state), ORV_SUCCESS);
  EXPECT_EQ(state, 0u);
  m_server->SetActiveSyncState(kPhone, 1);
  ASSERT_EQ(api->BusGetActiveSyncState(m_phone.data(), &state), ORV_SUCCESS);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(api->BusGetActiveSyncState(m_nowhere.data(), &state), ORV_ERROR_DEVICE_UNKNOWN);

  // Runs from 0 to one past the last operation, so the upper bound is tested on both sides.
  for (DWORD op = 0; op <= ORV_VR_LAST_OPERATION + 1; ++op) {
    const bool valid = op >= ORV_VR_FIRST_OPERATION && op <= ORV_VR_LAST_OPERATION;
    EXPECT_EQ(api->PerformVROperation(op), valid ? ORV_SUCCESS : ORV_ERROR_INVALID_PARAMETER) << op;
  }
  // Index 3 holds operation 3 only if operations 0 to 2 were recorded before it, one record for
  // each call.
  EXPECT_EQ(m_server->Calls(sim::StackOp::PerformVROperation).at(3).Number("operation"), 3u);
}

}  // namespace
}  // namespace zel::package::sdk::test
