// The stack server's side of the HID role and voice recognition: the HID hosts' bounded report
// log, which device a live HID channel leads to, link events queued, delivered before the
// request returns or held, the scenario's "vr" list and the statuses an operation brings.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "sim/hid_host.h"
#include "sim/scenario_loader.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace sim {
namespace {

constexpr Address kRadio = 0x00AA00000001;
constexpr Address kHeadset = 0x00AA00000002;
constexpr Address kTv = 0x00AA00000003;

// Collects what the server delivers to a session. The lock lets the sink run on another thread
// while the test counts. The sink keeps a pointer to this object, so the object must outlive the
// session that uses it.
struct Events {
  std::mutex mutex;
  std::vector<StackEvent> seen;
  StackEventSink Sink() {
    return [this](const StackEvent& e) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(e);
    };
  }
  size_t Count(StackEventKind kind) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (const auto& e : seen) n += e.kind == kind;
    return n;
  }
  // Returns copies, so a test can look at the events without the lock while more arrive.
  std::vector<StackEvent> Of(StackEventKind kind) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<StackEvent> out;
    for (const auto& e : seen)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
};

class HidLinkVrTest : public ::testing::Test {
 protected:
  // The TV is paired but lists no services, which lets a test connect HID to a host with no record
  // of the role. The vr list puts a step for operation 1 between the two for operation 4, so that
  // both selection and order show. Listening is set up here, before a test starts any operation.
  void SetUp() override {
    Scenario scenario;
    LocalRadio radio;
    radio.address = kRadio;
    scenario.radio = radio;
    RemoteDevice headset;
    headset.address = kHeadset;
    headset.paired = true;
    headset.services = {Service{0x111E, "Handsfree", 1, 0, true, {}}};
    RemoteDevice tv;
    tv.address = kTv;
    tv.paired = true;
    scenario.devices = {headset, tv};
    scenario.vr = {{4, 7, "finished"}, {1, 3, "say a name"}, {4, 8, ""}};
    ASSERT_TRUE(m_world->Load(scenario));
    m_session = m_server->OpenSession(m_events.Sink());
    ASSERT_EQ(m_server->Connect(m_session, {.reconnect = true}), kStackOk);
    for (auto kind : {StackEventKind::HeadsetGatewayStatus, StackEventKind::HidDeviceState, StackEventKind::VrStatus})
      ASSERT_EQ(m_server->Listen(m_session, kind, 0), kStackOk);
  }
  // Members are destroyed in reverse order, so m_events goes before m_server. Closing the session
  // here happens while the sink's target still exists.
  void TearDown() override { m_server->CloseSession(m_session); }

  ScopedWorld m_world;
  ScopedStackServer m_server;
  Events m_events;
  StackSessionId m_session = 0;
};

// Records three reports too many, numbered from 0, so 0, 1 and 2 fall out and the oldest one left
// is number 3, bytes {3, 0}. The number is split into low and high byte to keep reports distinct
// beyond 255.
TEST(HidHostLog, KeepsTheNewestReportsUpToItsBound) {
  HidHostLog log;
  for (size_t i = 0; i < HidHostLog::kMaxReports + 3; ++i)
    log.Record({kTv, 1, {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}});
  const auto reports = log.Reports();
  ASSERT_EQ(reports.size(), HidHostLog::kMaxReports);
  EXPECT_EQ(reports.front().bytes, (std::vector<std::uint8_t>{3, 0}));
  log.Clear();
  EXPECT_EQ(log.Count(), 0u);
}

// The channel number is known only from the HidDeviceState event, so the test waits for that event
// before it asks which host the channel belongs to.
TEST_F(HidLinkVrTest, AChannelLeadsToItsDeviceOnlyWhileTheHidLinkIsUp) {
  ASSERT_EQ(m_server->HidConnect(m_session, kTv), kStackOk);
  m_server->WaitIdle();
  const auto up = m_events.Of(StackEventKind::HidDeviceState);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(m_server->HidHostOfChannel(up[0].channel), kTv);
  EXPECT_EQ(m_server->HidHostOfChannel(up[0].channel + 1), std::nullopt);
  EXPECT_EQ(m_server->HidHostOfChannel(0), std::nullopt);
  ASSERT_EQ(m_server->HidDisconnect(m_session, kTv), kStackOk);
  // Asked without WaitIdle: the channel must stop leading to the TV by the time HidDisconnect
  // returns, whether or not its event has been delivered.
  EXPECT_EQ(m_server->HidHostOfChannel(up[0].channel), std::nullopt);

  // The host may connect on its own, though it has no record of the role.
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kTv, 0x1124, true));
  m_server->WaitIdle();
  const auto remote = m_events.Of(StackEventKind::HidDeviceState);
  // The log is never cleared, so index 0 is the first connection, 1 the disconnection and 2 the
  // connection made by the remote side.
  ASSERT_EQ(remote.size(), 3u);
  EXPECT_EQ(remote[2].status, kStackOk);
  EXPECT_EQ(m_server->HidHostOfChannel(remote[2].channel), kTv);
  EXPECT_FALSE(m_server->SimulateRemoteLinkChange(kTv, 0x1108, true));  // no such service
}

// Goes through the timings on one session, and the counts add up: the connection brings the first
// HeadsetGatewayStatus and the disconnection the second.
TEST_F(HidLinkVrTest, LinkEventsComeBeforeTheReturnOrWaitUntilReleased) {
  m_server->SetLinkEventTiming(StackServer::LinkEventTiming::BeforeReturn);
  ASSERT_EQ(m_server->ConnectAudio(m_session, StackOp::HAG_ConnectHeadsetUuid, kHeadset, "", 0x111E), kStackOk);
  EXPECT_EQ(m_events.Count(StackEventKind::HeadsetGatewayStatus), 1u);  // no wait needed

  m_server->SetLinkEventTiming(StackServer::LinkEventTiming::Held);
  // The request succeeds at once, but its event stays back even when the server is idle, so the
  // count remains at 1 from the connection.
  ASSERT_EQ(m_server->DisconnectAudio(m_session, StackOp::HAG_DisconnectHeadset, kHeadset, 0x111E), kStackOk);
  m_server->WaitIdle();
  EXPECT_EQ(m_events.Count(StackEventKind::HeadsetGatewayStatus), 1u);
  // The return value is the number of events let go. They still need WaitIdle before the sink is
  // sure to have them.
  EXPECT_EQ(m_server->ReleaseHeldLinkEvents(), 1);
  m_server->WaitIdle();
  EXPECT_EQ(m_events.Count(StackEventKind::HeadsetGatewayStatus), 2u);

  // The world's fault holds them as well; Reset forgets what is held.
  m_server->SetLinkEventTiming(StackServer::LinkEventTiming::Queued);
  m_world->SetFault(std::string(StackServer::kLinkHoldFault), true);
  ASSERT_EQ(m_server->HidConnect(m_session, kTv), kStackOk);
  m_server->WaitIdle();
  EXPECT_EQ(m_events.Count(StackEventKind::HidDeviceState), 0u);
  // Releasing after Reset gives 0, so the held HID event is dropped rather than delivered late.
  m_server->Reset();
  EXPECT_EQ(m_server->ReleaseHeldLinkEvents(), 0);
}

// Operation 4 brings status 7 and then 8, skipping the step for operation 1 that lies between them
// in the scenario. Operation 6 is refused and adds no status, which is why the total stays at 2.
TEST_F(HidLinkVrTest, AnOperationBringsItsScenarioStatusesInOrder) {
  ASSERT_EQ(m_server->PerformVrOperation(m_session, 4), kStackOk);
  EXPECT_EQ(m_server->PerformVrOperation(m_session, 6), kStackInvalidParameter);
  m_server->WaitIdle();
  const auto statuses = m_events.Of(StackEventKind::VrStatus);
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].status, 7u);
  EXPECT_EQ(statuses[0].text, u"finished");
  EXPECT_EQ(statuses[1].status, 8u);
  EXPECT_EQ(statuses[0].session, m_session);
}

// An operation may be a name or a number, and a status may be a hex string: "back" gives 5 and
// "0x10" gives 16. A step with only an operation gets status 0 and no text.
TEST(ScenarioVrSection, ReadsOperationsByNameOrNumberAndRefusesTheRest) {
  Scenario s;
  ASSERT_TRUE(ParseScenario(R"({"vr": [{"operation": "back", "status": "0x10", "text": "b"},
                                      {"operation": 2}]})",
                            &s)
                  .ok);
  EXPECT_EQ(s.vr, (std::vector<VrStatusStep>{{5, 16, "b"}, {2, 0, ""}}));
  struct Case {
    const char* text;
    const char* error;
  };
  // Each bad text is parsed into a new Scenario, so nothing carries over between cases. The whole
  // message is compared, including the path to the field, such as vr[0].operation, so rewording an
  // error in the loader means changing it here.
  for (const Case& c : {
           Case{R"({"vr": [{"status": 1}]})", "vr[0].operation: missing"},
           Case{R"({"vr": [{"operation": "sing"}]})", "vr[0].operation: not an operation (train, cancel, hangup, done, back or 1 to 5)"},
           Case{R"({"vr": [{"operation": 0}]})", "vr[0].operation: not an operation (train, cancel, hangup, done, back or 1 to 5)"},
           Case{R"({"vr": [{"operation": 1, "colour": 2}]})", "vr[0].colour: unknown field"},
           Case{R"({"vr": {"operation": 1}})", "vr: not an array"},
       }) {
    Scenario out;
    const LoadResult r = ParseScenario(c.text, &out);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace sim
