// The simulated stack server on its own: sessions and their delivery threads, scripted
// results, the call record, events (broadcast, addressed, only to listeners), link answers
// from the world, down and resume, and reset.
#include "sim/stack_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "sim/world.h"

namespace sim {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives a stack server through the calls a client session makes and checks results, events and
// the call record. The fixture loads a world with a paired phone and an unpaired stranger, and
// Open starts sessions whose sinks append to a Received. A session has to connect before it may
// listen or query, unless a scripted result answers in place of the server. Events arrive on other
// threads, so tests call WaitIdle before they read what a sink collected.
constexpr Address kRadio = 0x00AA00000001;
constexpr Address kPhone = 0x00AA00000002;
constexpr Address kStranger = 0x00AA00000003;  // in the world, not paired
constexpr Address kNowhere = 0x00AA000000FF;  // not in the world

// Everything a session's sink received, with the thread it ran on.
struct Received {
  // Guards both vectors while deliveries run. Tests read them without the lock only after WaitIdle
  // has returned.
  std::mutex mutex;
  std::vector<StackEvent> events;
  std::vector<std::thread::id> threads;

  // The sink captures this, so the Received has to stay in place for as long as events can still
  // be delivered to it.
  StackEventSink Sink() {
    return [this](const StackEvent& e) {
      std::lock_guard<std::mutex> lock(mutex);
      events.push_back(e);
      threads.push_back(std::this_thread::get_id());
    };
  }
  // Copies the kinds in order of arrival, so a test can compare a whole sequence at once.
  std::vector<StackEventKind> Kinds() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<StackEventKind> kinds;
    for (const auto& e : events) kinds.push_back(e.kind);
    return kinds;
  }
};

class StackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalRadio radio;
    radio.address = kRadio;
    RemoteDevice phone;
    phone.address = kPhone;
    phone.name = "Phone";
    phone.classOfDevice = 0x5A020C;
    phone.paired = true;
    // Two services share 0x1101, so only name and channel tell them apart. The last one is
    // disabled, which must hide it from queries and service lists.
    phone.services = {Service{0x1112, "Voice Gateway", 2, 0, true, {}},
                      Service{0x1101, "Serial A", 3, 0, true, {}},
                      Service{0x1101, "Serial B", 4, 0, true, {}},
                      Service{0x1105, "Push", 12, 0, false, {}}};
    RemoteDevice stranger;
    stranger.address = kStranger;
    stranger.services = {Service{0x1106, "Files", 9, 0, true, {}}};
    Scenario scenario;
    scenario.radio = radio;
    scenario.devices = {phone, stranger};
    ASSERT_TRUE(m_world->Load(scenario));
  }
  // Runs before the members are destroyed, so the server is still there to close its sessions. A
  // test that calls OpenSession directly has to add the id to m_sessions or close the session
  // itself.
  void TearDown() override {
    for (StackSessionId s : m_sessions) m_server->CloseSession(s);
  }

  // By default the session connects with reconnect set and a timeout of 60, which is what lets
  // Resume bring it back later. The id is stored before connecting, so the session is closed even
  // if that expectation fails.
  StackSessionId Open(Received& received, bool connect = true) {
    const StackSessionId s = m_server->OpenSession(received.Sink());
    m_sessions.push_back(s);
    if (connect) {
      EXPECT_EQ(m_server->Connect(s, {true, 60, false, false}), kStackOk);
    }
    return s;
  }
  // Checks the result against expected here and returns the answer, so callers that expect a
  // refusal can ignore what comes back. The short UUID is widened to its 128-bit base form first.
  StackLinkAnswer Query(StackSessionId s, Address a, std::uint16_t uuid, std::string_view name = {},
                        StackRc expected = kStackOk) {
    StackLinkAnswer answer;
    EXPECT_EQ(m_server->QueryLink(s, StackOp::GapGetApplicationState, a, BaseUuid(uuid), name, &answer), expected);
    return answer;
  }

  // Declared before m_server, so it is built first and destroyed last: the server takes its link
  // answers from this world.
  ScopedWorld m_world;
  ScopedStackServer m_server;
  std::vector<StackSessionId> m_sessions;
};

// Scripted results are used up in the order they were added, ahead of the server's own checks.
// Once they are gone, the options and the running state decide.
TEST_F(StackServerTest, ConnectAnswersFromServerStateAndScriptsInOrder) {
  Received r;
  const StackSessionId s = Open(r, false);
  m_server->ScriptResult(StackOp::ConnectToServer, kStackServerNotRunning);
  m_server->ScriptResult(StackOp::ConnectToServer, 0x81000077);
  EXPECT_EQ(m_server->Connect(s, {}), kStackServerNotRunning);
  EXPECT_EQ(m_server->Connect(s, {}), 0x81000077u);
  // Both scripts are spent, so this refusal is the server's own and comes from the third option.
  EXPECT_EQ(m_server->Connect(s, {true, 60, true, false}), kStackNotSupported);
  m_server->GoDown();
  EXPECT_EQ(m_server->Connect(s, {}), kStackServerNotRunning);
  m_server->Resume();
  EXPECT_EQ(m_server->Connect(s, {true, 60, false, false}), kStackOk);
  EXPECT_TRUE(m_server->Sessions().at(0).connected);

  const auto calls = m_server->Calls(StackOp::ConnectToServer);
  // Two scripted results, one refused option, one call while down and one success make five:
  // failed calls are recorded too.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_TRUE(calls[0].scripted);
  EXPECT_FALSE(calls[2].scripted);
  EXPECT_EQ(calls[4].Number("reconnect"), 1u);
  EXPECT_EQ(calls[4].Number("timeout"), 60u);
  EXPECT_EQ(calls[4].result, kStackOk);
}

// Unlike a script, a fault is not used up: it refuses each Connect while its value is nonzero, and
// setting it to zero lets connections through again.
TEST_F(StackServerTest, ScenarioFaultRefusesEveryConnection) {
  Received r;
  const StackSessionId s = Open(r, false);
  m_world->SetFault(std::string(StackServer::kStackConnectFault), std::int64_t{79});
  EXPECT_EQ(m_server->Connect(s, {}), kStackServerNotRunning);
  EXPECT_EQ(m_server->Connect(s, {}), kStackServerNotRunning);
  m_world->SetFault(std::string(StackServer::kStackConnectFault), std::int64_t{0});
  EXPECT_EQ(m_server->Connect(s, {}), kStackOk);
}

// A request is judged in steps: a script for that operation answers first, then the connection is
// checked, and only then does the world decide.
TEST_F(StackServerTest, RequestsNeedTheConnectionButScriptsAnswerFirst) {
  Received r;
  const StackSessionId s = Open(r, false);
  StackLinkAnswer answer;
  EXPECT_EQ(m_server->QueryLink(s, StackOp::GapGetServiceState, kPhone, BaseUuid(0x1112), {}, &answer),
            kStackNotConnected);
  EXPECT_EQ(m_server->Listen(s, StackEventKind::HeadsetStatus, 1), kStackNotConnected);
  // The count of 2 covers the next two queries, one before Connect and one after it. Connect
  // itself does not use it up, since the script belongs to another operation. The third query gets
  // the real answer.
  m_server->ScriptResult(StackOp::GapGetServiceState, 0x81000042, 2);
  EXPECT_EQ(m_server->QueryLink(s, StackOp::GapGetServiceState, kPhone, BaseUuid(0x1112), {}, &answer), 0x81000042u);
  EXPECT_EQ(m_server->Connect(s, {}), kStackOk);
  EXPECT_EQ(m_server->QueryLink(s, StackOp::GapGetServiceState, kPhone, BaseUuid(0x1112), {}, &answer), 0x81000042u);
  EXPECT_EQ(m_server->QueryLink(s, StackOp::GapGetServiceState, kPhone, BaseUuid(0x1112), {}, &answer), kStackOk);
}

// An argument is kept either as text or as a number: the address, the 128-bit UUID and names as
// text, the short UUID as a number. Asking for the wrong form gives 0.
TEST_F(StackServerTest, CallRecordKeepsArgumentsInTheirForms) {
  Received r;
  const StackSessionId s = Open(r);
  // Open has already recorded its own Connect, which would make the count below three.
  m_server->ClearCalls();
  Query(s, kPhone, 0x1112, "Voice Gateway");
  EXPECT_EQ(m_server->ConnectAudio(s, StackOp::HSP_ConnectGatewayUuid, kPhone, "Voice Gateway", 0x1112), kStackOk);
  const auto calls = m_server->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, StackOp::GapGetApplicationState);
  EXPECT_EQ(calls[0].session, s);
  EXPECT_EQ(calls[0].Text("address"), "00:aa:00:00:00:02");
  // BaseUuid places the 16-bit value in the Bluetooth base UUID, so 0x1112 ends the first group.
  EXPECT_EQ(calls[0].Text("service"), "00001112-0000-1000-8000-00805f9b34fb");
  EXPECT_EQ(calls[0].Text("name"), "Voice Gateway");
  EXPECT_EQ(calls[1].Number("uuid"), 0x1112u);
  EXPECT_EQ(StackOpName(calls[1].op), "HSP_ConnectGatewayUuid");
  EXPECT_FALSE(calls[1].Has("missing"));
  EXPECT_EQ(calls[1].Number("address"), 0u);  // a text asked for as a number
  m_server->ClearCalls();
  EXPECT_THAT(m_server->Calls(), IsEmpty());
}

// Names match the enumerators letter for letter, HidDeviceDisonnect included, and an unknown name
// gives nullopt.
TEST_F(StackServerTest, OpAndEventNamesRoundTrip) {
  EXPECT_EQ(StackOpByName("HidDeviceDisonnect"), StackOp::HidDeviceDisonnect);
  EXPECT_EQ(StackEventByName("VdpStatus"), StackEventKind::VdpStatus);
  EXPECT_EQ(StackOpByName("NoSuchOp"), std::nullopt);
  for (auto op : {StackOp::ConnectToServer, StackOp::PerformVROperation})
    EXPECT_EQ(StackOpByName(StackOpName(op)), op);
}

// Three sessions separate the conditions: one is connected and listening, one is only connected,
// and one is refused by Listen because it has no connection.
TEST_F(StackServerTest, EventsGoOnlyToConnectedListenersOnTheirOwnThreads) {
  Received listening, deaf, unconnected;
  const StackSessionId a = Open(listening);
  Open(deaf);
  const StackSessionId c = Open(unconnected, false);
  ASSERT_EQ(m_server->Listen(a, StackEventKind::VrStatus, 7), kStackOk);
  EXPECT_EQ(m_server->Listen(c, StackEventKind::VrStatus, 7), kStackNotConnected);

  // Fire returns the number of sessions the event goes to, here just a. Listening is per kind, so
  // the ConfigReset after it reaches nobody.
  EXPECT_EQ(m_server->Fire({.kind = StackEventKind::VrStatus, .status = 3, .text = u"ready"}), 1);
  EXPECT_EQ(m_server->Fire({.kind = StackEventKind::ConfigReset}), 0);
  // Delivery is asynchronous: without this wait the vectors could be read while a sink is still
  // filling them.
  m_server->WaitIdle();
  ASSERT_EQ(listening.events.size(), 1u);
  EXPECT_EQ(listening.events[0].text, u"ready");
  EXPECT_NE(listening.threads[0], std::this_thread::get_id());
  EXPECT_THAT(deaf.events, IsEmpty());
  EXPECT_THAT(unconnected.events, IsEmpty());
}

TEST_F(StackServerTest, AddressedEventReachesOnlyItsSession) {
  Received first, second;
  const StackSessionId a = Open(first);
  const StackSessionId b = Open(second);
  for (StackSessionId s : {a, b}) ASSERT_EQ(m_server->Listen(s, StackEventKind::DiscoveryEvent, 0), kStackOk);
  // Both sessions listen for this kind, so the session field alone narrows delivery to b.
  EXPECT_EQ(m_server->Fire({.kind = StackEventKind::DiscoveryEvent, .session = b}), 1);
  m_server->WaitIdle();
  EXPECT_THAT(first.events, IsEmpty());
  EXPECT_EQ(second.events.size(), 1u);
}

TEST_F(StackServerTest, LinkAnswersFollowTheWorldAndTheLinks) {
  Received r;
  const StackSessionId s = Open(r);
  // A service the phone offers but has no link for is a normal answer, disconnected with kStackOk.
  // Errors are kept for services and devices that cannot be found.
  EXPECT_EQ(Query(s, kPhone, 0x1112).state, kStackStateDisconnected);
  Query(s, kPhone, 0x1105, {}, kStackServiceNotFound);  // disabled
  Query(s, kPhone, 0x1108, {}, kStackServiceNotFound);
  Query(s, kNowhere, 0x1112, {}, kStackDeviceUnknown);
  StackLinkAnswer answer;
  StackUuid offBase = BaseUuid(0x1112);
  // One changed bit in the tail takes the UUID off the Bluetooth base, so it no longer counts as
  // 0x1112 although its leading bytes match.
  offBase[15] ^= 1;
  EXPECT_EQ(m_server->QueryLink(s, StackOp::GapGetApplicationState, kPhone, offBase, {}, &answer),
            kStackServiceNotFound);

  // The link is set by address and UUID without a service name, so the queries below find it
  // connected under either serial name.
  m_server->SetLinkState(kPhone, 0x1101, kStackStateConnected, "COM7");
  m_server->SetBatteryLevel(kPhone, 80);
  const StackLinkAnswer serial = Query(s, kPhone, 0x1101, "Serial A");
  EXPECT_EQ(serial.state, kStackStateConnected);
  EXPECT_EQ(serial.connectionData, "COM7");
  EXPECT_EQ(serial.batteryLevel, 80);
  EXPECT_NE(serial.handle, 0u);
  // The link belongs to the first serial service; the other one has none of its own.
  EXPECT_EQ(Query(s, kPhone, 0x1101, "Serial B").state, kStackStateConnected);
  // kAnyDevice asks across devices. A UUID without a link then answers disconnected, where a query
  // to one device that lacks the service gives kStackServiceNotFound.
  EXPECT_EQ(Query(s, kAnyDevice, 0x1101).state, kStackStateConnected);
  EXPECT_EQ(Query(s, kAnyDevice, 0x110A).state, kStackStateDisconnected);
}

// Discovered services are kept by the server, not by the session that asked: a runs the discovery
// and b sees the result.
TEST_F(StackServerTest, KnownServicesArePairedOnesAndDiscoveredOnesForEverySession) {
  Received first, second;
  const StackSessionId a = Open(first);
  const StackSessionId b = Open(second);
  std::vector<StackServiceInfo> services;
  ASSERT_EQ(m_server->AvailableServices(a, StackOp::GapGetAvailableServices, kPhone, 0, false, &services), kStackOk);
  ASSERT_EQ(services.size(), 3u);  // the disabled one is not offered
  EXPECT_EQ(services[1].name, "Serial A");
  EXPECT_EQ(services[1].rfcommChannel, 3);
  EXPECT_EQ(services[1].deviceName, "Phone");
  EXPECT_EQ(services[1].state, 0u);

  ASSERT_EQ(m_server->AvailableServices(b, StackOp::GapGetAvailableServices, kStranger, 0, false, &services), kStackOk);
  // The vector still held the phone's three services, so this also shows that the call replaces
  // the content. An unpaired device is no error, just an empty list.
  EXPECT_THAT(services, IsEmpty());
  ASSERT_EQ(m_server->Listen(a, StackEventKind::DiscoveryEvent, 0), kStackOk);
  ASSERT_EQ(m_server->StartDiscovery(a, StackOp::GapStartServiceDiscovery, kStranger, BaseUuid(0x1106), 1), kStackOk);
  // No WaitIdle is needed here: the services are known once StartDiscovery returns, and only its
  // event comes later.
  ASSERT_EQ(m_server->AvailableServices(b, StackOp::GapGetAvailableServices, kStranger, 0, false, &services), kStackOk);
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].uuid16, 0x1106);

  // The start succeeds even for an address outside the world. The failure arrives as the status of
  // the second event.
  ASSERT_EQ(m_server->StartDiscovery(a, StackOp::GapStartDiscovery, kNowhere, std::nullopt, 1), kStackOk);
  m_server->WaitIdle();
  ASSERT_EQ(first.events.size(), 2u);
  EXPECT_EQ(first.events[0].status, kStackOk);
  EXPECT_EQ(first.events[1].status, kStackNoLink);
}

TEST_F(StackServerTest, LinkChangeRaisesItsEventsAndTheWorldConnection) {
  Received r;
  const StackSessionId s = Open(r);
  for (auto kind : {StackEventKind::HeadsetStatus, StackEventKind::LocalServiceState})
    ASSERT_EQ(m_server->Listen(s, kind, 0), kStackOk);
  // The result says whether the phone offers the service, not whether something changed: the
  // repeated connect also returns true, while 0x1108 returns false.
  EXPECT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, true));
  EXPECT_TRUE(m_world->Device(kPhone)->connected);
  EXPECT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, true));  // no change, no events
  EXPECT_FALSE(m_server->SimulateRemoteLinkChange(kPhone, 0x1108, true));
  EXPECT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, false));
  EXPECT_FALSE(m_world->Device(kPhone)->connected);
  m_server->WaitIdle();
  // Two real changes raise two events each, HeadsetStatus first, so indexes 1 and 3 below are the
  // service states after connect and disconnect.
  EXPECT_THAT(r.Kinds(), ElementsAre(StackEventKind::HeadsetStatus, StackEventKind::LocalServiceState,
                                     StackEventKind::HeadsetStatus, StackEventKind::LocalServiceState));
  EXPECT_EQ(r.events[0].deviceName, "Phone");
  EXPECT_EQ(r.events[0].deviceClass, 0x5A020Cu);
  EXPECT_EQ(r.events[1].service.state, kStackStateConnected);
  EXPECT_EQ(r.events[1].service.name, "Voice Gateway");
  EXPECT_EQ(r.events[3].service.state, kStackStateDisconnected);
}

TEST_F(StackServerTest, DownDropsConnectionsAndLinksResumeReconnectsWhoAskedForIt) {
  Received keeps, drops;
  const StackSessionId a = Open(keeps);
  // Opened by hand because Open would connect with reconnect set, and this session must not come
  // back on Resume.
  const StackSessionId b = m_server->OpenSession(drops.Sink());
  m_sessions.push_back(b);
  ASSERT_EQ(m_server->Connect(b, {false, 60, false, false}), kStackOk);
  for (StackSessionId s : {a, b}) ASSERT_EQ(m_server->Listen(s, StackEventKind::StackState, 0), kStackOk);
  std::vector<bool> heard;
  // This listener belongs to no session: it hears false for down and true for running, whatever
  // the sessions have asked for.
  const std::uint64_t token = m_server->SubscribeState([&](bool running) { heard.push_back(running); });
  m_server->SetLinkState(kPhone, 0x1112, kStackStateConnected);

  m_server->GoDown();
  m_server->GoDown();  // already down: nothing more
  EXPECT_FALSE(m_server->IsRunning());
  StackLinkAnswer answer;
  EXPECT_EQ(m_server->QueryLink(a, StackOp::GapGetApplicationState, kPhone, BaseUuid(0x1112), {}, &answer),
            kStackNotConnected);
  // Reconnects a alone. Its Listen survives as well, since it hears the later events without
  // asking again.
  m_server->Resume();
  EXPECT_EQ(Query(a, kPhone, 0x1112).state, kStackStateDisconnected);  // links did not survive
  EXPECT_EQ(m_server->QueryLink(b, StackOp::GapGetApplicationState, kPhone, BaseUuid(0x1112), {}, &answer),
            kStackNotConnected);
  m_server->WaitIdle();
  // Removed after the first round, so the second GoDown and Resume reach session a but not heard.
  m_server->UnsubscribeState(token);
  m_server->GoDown();
  m_server->Resume();
  m_server->WaitIdle();

  EXPECT_THAT(heard, ElementsAre(false, true));
  // Two rounds of down and up make four events. Session b gets just the first down, as it is not
  // connected for anything after that.
  ASSERT_EQ(keeps.events.size(), 4u);
  EXPECT_EQ(keeps.events[0].status, kStackDown);
  EXPECT_EQ(keeps.events[1].status, kStackUp);
  ASSERT_EQ(drops.events.size(), 1u);
  EXPECT_EQ(drops.events[0].status, kStackDown);
}

// The sink closes its own session while a second event waits in the queue. CloseSession must not
// wait for the delivery it is called from, and the waiting event must be dropped.
TEST_F(StackServerTest, SessionClosedFromItsOwnDeliveryDeliversNothingMore) {
  std::atomic<int> delivered{0};
  std::promise<void> release, closed;
  // Holds the first delivery open until the second event is queued; otherwise the session might
  // close before there is anything to drop.
  std::shared_future<void> released = release.get_future().share();
  // Captured by reference, because the id is known only after the sink has been handed over. No
  // event is fired before it is assigned.
  StackSessionId s = 0;
  s = m_server->OpenSession([&](const StackEvent&) {
    ++delivered;
    released.wait();
    m_server->CloseSession(s);
    closed.set_value();
  });
  ASSERT_EQ(m_server->Connect(s, {}), kStackOk);
  ASSERT_EQ(m_server->Listen(s, StackEventKind::ConfigReset, 0), kStackOk);
  EXPECT_EQ(m_server->Fire({.kind = StackEventKind::ConfigReset}), 1);
  EXPECT_EQ(m_server->Fire({.kind = StackEventKind::ConfigReset}), 1);  // queued behind the first
  release.set_value();
  // The limit means that a close that blocks on its own delivery is reported as a failure here.
  ASSERT_EQ(closed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_THAT(m_server->Sessions(), IsEmpty());
  EXPECT_EQ(m_server->Fire({.kind = StackEventKind::ConfigReset}), 0);
  EXPECT_EQ(delivered.load(), 1);
}

TEST_F(StackServerTest, ResetDisconnectsSessionsAndForgetsEverything) {
  Received r;
  const StackSessionId s = Open(r);
  // Still waiting when Reset runs; VdpState answers kStackOk afterwards.
  m_server->ScriptResult(StackOp::VdpGetState, 5);
  m_server->SetLinkState(kPhone, 0x1112, kStackStateConnected);
  m_server->GoDown();
  m_server->Reset();
  EXPECT_TRUE(m_server->IsRunning());
  // The session stays open under the same id but has to connect again before its next request.
  EXPECT_FALSE(m_server->Sessions().at(0).connected);
  EXPECT_THAT(m_server->Calls(), IsEmpty());
  ASSERT_EQ(m_server->Connect(s, {}), kStackOk);
  // A nonzero start, so the check below sees what the call wrote and not an initial zero.
  std::uint32_t state = 9;
  Address address = 9;
  EXPECT_EQ(m_server->VdpState(s, &state, &address), kStackOk);
  EXPECT_EQ(state, kStackVdpIdle);
  EXPECT_EQ(Query(s, kPhone, 0x1112).state, kStackStateDisconnected);
}

}  // namespace
}  // namespace sim
