// COrvAPI's callbacks: each kind carries the registered user data and the event's values in
// its own form, on the SDK's thread and never inside a request; clearing works from inside a
// callback, waits for one running elsewhere, and an object may be destroyed from its own callback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "tests/package/sdk/sdk_test_world.h"

namespace zel::package::sdk::test {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = sim::StackEventKind;
// Generous limit for waits on the SDK's thread; passing tests finish long before it.
constexpr auto kBound = std::chrono::seconds(10);

// What the callbacks saw, one line each, with the thread they ran on.
struct Recorder {
  // Guards lines and threads, which the SDK's thread writes while the test's thread may read them.
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;
  // Read without the lock, so a test must set it before it registers the callback.
  std::function<void()> during;  // run inside every callback, after recording

  // The lock is released when Note returns, before the hook runs. A hook can therefore call Note
  // itself, or block for a long time, without deadlocking on this non-recursive mutex.
  void Add(const std::string& line) {
    Note(line);
    if (during) during();
  }
  // A line of the test's own, without running `during`.
  void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
    threads.push_back(std::this_thread::get_id());
  }
  // Returns a copy, so the caller can inspect it while callbacks go on adding lines.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

// Two lowercase digits per byte in memory order; the buffer of 4 leaves room for the terminator.
std::string Hex(const BYTE* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}
// Reads up to the first NUL, so it relies on the SDK terminating the name even when it was cut.
std::string Text(const BYTE* name) { return reinterpret_cast<const char*>(name); }
// The callbacks below pass their user data through here, so they must be registered with a pointer
// to a Recorder that is still alive.
Recorder& R(void* ud) { return *static_cast<Recorder*>(ud); }

// The status prints as an unsigned decimal: 0x810001D2 becomes 2164261330 in the expected line.
void OnAudio(void* ud, BD_ADDR bda, DEV_CLASS dc, BD_NAME name, DWORD handle, OrvRc status) {
  R(ud).Add("audio " + Hex(bda, 6) + " " + Hex(dc, 3) + " " + Text(name) + " " + std::to_string(handle) + " " +
            std::to_string(status));
}
void OnLocalService(void* ud, tBT_SERVICE_INFO* info) {
  // A 16-bit service number ends up in the GUID's first field, so 0x1112 prints as 4370.
  GUID guid = info->guidServiceClass;
  R(ud).Add("local " + std::string(info->szServiceName) + " " + std::to_string(guid.Data1) + " " +
            Hex(info->bdAddr, 6) + " " + std::to_string(info->dwState));
}
// Handle and status are signed in this form, so an event status of 0xFFFFFFFF arrives as -1.
void OnMap(void* ud, BD_ADDR bda, DEV_CLASS, BD_NAME name, LONG handle, LONG status) {
  R(ud).Add("map " + Hex(bda, 6) + " " + Text(name) + " " + std::to_string(handle) + " " + std::to_string(status));
}
void OnLap(void* ud, BD_ADDR bda, DEV_CLASS, BD_NAME, const GUID* service, WORD port, OrvRc error) {
  R(ud).Add("lap " + Hex(bda, 6) + " " + std::to_string(service->Data1) + " " + std::to_string(port) + " " +
            std::to_string(error));
}
void OnActiveSync(void* ud, BD_ADDR bda, DWORD state) {
  R(ud).Add("activesync " + Hex(bda, 6) + " " + std::to_string(state));
}
// The channel is 64 bits wide; the case uses 0x1234567890, printed as 78187493520, which a 32-bit
// path would cut.
void OnHid(void* ud, BD_ADDR bda, OrvRc status, LONGLONG channel) {
  R(ud).Add("hid " + Hex(bda, 6) + " " + std::to_string(status) + " " + std::to_string(channel));
}
void OnVdp(void* ud, OrvRc status, BD_ADDR bda) { R(ud).Add("vdp " + std::to_string(status) + " " + Hex(bda, 6)); }
void OnReset(void* ud) { R(ud).Add("reset"); }
void OnVr(void* ud, LONG status, const WCHAR* text) {
  std::string narrow;
  // Dropping the high byte of each character is enough because the tests send ASCII text only.
  for (const WCHAR* p = text; *p; ++p) narrow += static_cast<char>(*p);
  R(ud).Add("vr " + std::to_string(status) + " " + narrow);
}
void OnDiscovery(void* ud, OrvRc result) { R(ud).Add("discovery " + std::to_string(result)); }
void OnStack(void* ud, DWORD state) { R(ud).Add("stack " + std::to_string(state)); }

struct KindCase {
  const char* name;
  // Registers the kind's callback with the given user data, so one test body can serve callbacks
  // of different signatures.
  std::function<OrvRc(COrvAPI&, void*)> set;
  sim::StackEvent event;
  std::string line;
};
// Makes gtest print the case's name on failure instead of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class CallbackKindTest : public SdkTest, public ::testing::WithParamInterface<KindCase> {};

// Runs once per kind: register, fire one matching event from the server, wait until it is
// delivered, then compare the single line recorded.
TEST_P(CallbackKindTest, CarriesUserDataAndValuesOnTheSdkThread) {
  auto api = Connected();
  Recorder recorder;
  ASSERT_EQ(GetParam().set(*api, &recorder), ORV_SUCCESS);
  // One object listens for the kind, so the answer is 1; after a clear, another test below expects
  // 0.
  EXPECT_EQ(m_server->Fire(GetParam().event), 1);
  m_server->WaitIdle();
  EXPECT_THAT(recorder.Lines(), ElementsAre(GetParam().line));
  // Read without the mutex, which works because WaitIdle has already let the delivery finish.
  ASSERT_EQ(recorder.threads.size(), 1u);
  EXPECT_NE(recorder.threads[0], std::this_thread::get_id());
  const auto set = m_server->Calls(sim::StackOp::SetCallback);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].Text("event"), sim::StackEventName(GetParam().event.kind));
  // The server logs the user data as a number, so the pointer is compared by its integer value.
  EXPECT_EQ(set[0].Number("userData"), reinterpret_cast<std::uintptr_t>(&recorder));
}

// Base event for the kinds that concern a device. Fields left unset stay at their defaults, which
// is why the headset status case expects a status of 0.
sim::StackEvent Device(Kind kind) {
  return {.kind = kind, .address = kPhone, .deviceClass = 0x5A020C, .deviceName = "Mira's phone"};
}
// Takes the event by value and returns the changed copy, so a case can state only what differs
// from the base.
sim::StackEvent With(sim::StackEvent e, const std::function<void(sim::StackEvent&)>& change) {
  change(e);
  return e;
}

// Each expected line is the output of the matching callback above, so a change to a callback's
// format must be repeated here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CallbackKindTest,
    ::testing::Values(
        KindCase{"headset gateway status",
                 [](COrvAPI& a, void* ud) { return a.SetOnHeadsetGatewayStatusCallback(OnAudio, ud); },
                 With(Device(Kind::HeadsetGatewayStatus), [](auto& e) { e.handle = 4, e.status = 0x810001D2; }),
                 "audio 025a11c01001 5a020c Mira's phone 4 2164261330"},
        KindCase{"headset status", [](COrvAPI& a, void* ud) { return a.SetOnHeadsetStatusCallback(OnAudio, ud); },
                 With(Device(Kind::HeadsetStatus), [](auto& e) { e.handle = 1; }),
                 "audio 025a11c01001 5a020c Mira's phone 1 0"},
        KindCase{"local service state",
                 [](COrvAPI& a, void* ud) { return a.SetOnLocalServiceStateCallback(OnLocalService, ud); },
                 With(Device(Kind::LocalServiceState),
                      [](auto& e) {
                        e.service.address = kPhone;
                        e.service.uuid16 = 0x1112;
                        e.service.name = "Voice Gateway";
                        e.service.state = 2;
                      }),
                 "local Voice Gateway 4370 025a11c01001 2"},
        KindCase{"MAP status", [](COrvAPI& a, void* ud) { return a.SetOnMAPStatusCallback(OnMap, ud); },
                 With(Device(Kind::MapStatus), [](auto& e) { e.handle = 3, e.status = 0xFFFFFFFF; }),
                 "map 025a11c01001 Mira's phone 3 -1"},
        KindCase{"LAP state", [](COrvAPI& a, void* ud) { return a.SetOnLAPStateCallback(OnLap, ud); },
                 With(Device(Kind::LapState), [](auto& e) { e.service.uuid16 = 0x1115, e.comPort = 6, e.status = 0x81000013; }),
                 "lap 025a11c01001 4373 6 2164260883"},
        KindCase{"ActiveSync state",
                 [](COrvAPI& a, void* ud) { return a.SetOnActiveSyncStateCallback(OnActiveSync, ud); },
                 With(Device(Kind::ActiveSyncState), [](auto& e) { e.status = 1; }), "activesync 025a11c01001 1"},
        KindCase{"HID device state", [](COrvAPI& a, void* ud) { return a.SetOnHidDeviceStateCallback(OnHid, ud); },
                 With(Device(Kind::HidDeviceState), [](auto& e) { e.channel = 0x1234567890; }),
                 "hid 025a11c01001 0 78187493520"},
        KindCase{"VDP status", [](COrvAPI& a, void* ud) { return a.SetOnVDPStatusCallback(OnVdp, ud); },
                 With(Device(Kind::VdpStatus), [](auto& e) { e.status = 77; }), "vdp 77 025a11c01001"},
        KindCase{"configuration reset", [](COrvAPI& a, void* ud) { return a.SetOnConfigResetCallback(OnReset, ud); },
                 sim::StackEvent{.kind = Kind::ConfigReset}, "reset"},
        KindCase{"VR status", [](COrvAPI& a, void* ud) { return a.SetOnVRStatusCallback(OnVr, ud); },
                 sim::StackEvent{.kind = Kind::VrStatus, .status = 2, .text = u"listening"}, "vr 2 listening"},
        KindCase{"discovery", [](COrvAPI& a, void* ud) { return a.SetOnDiscoveryEventCallback(OnDiscovery, ud); },
                 sim::StackEvent{.kind = Kind::DiscoveryEvent, .status = 0x81000181}, "discovery 2164261249"},
        KindCase{"stack state", [](COrvAPI& a, void* ud) { return a.SetOnStackStateChangedCallback(OnStack, ud); },
                 sim::StackEvent{.kind = Kind::StackState, .status = 1}, "stack 1"}));

// One byte of the field is kept for the terminator, so 400 characters arrive as ORV_BD_NAME_LEN -
// 1. The address and class were not set and arrive as zeros.
TEST_F(SdkTest, DeviceNamesLongerThanTheirFieldArriveCutAndTerminated) {
  auto api = Connected();
  Recorder recorder;
  ASSERT_EQ(api->SetOnHeadsetStatusCallback(OnAudio, &recorder), ORV_SUCCESS);
  m_server->Fire({.kind = Kind::HeadsetStatus, .deviceName = std::string(400, 'x')});
  m_server->WaitIdle();
  ASSERT_EQ(recorder.Lines().size(), 1u);
  EXPECT_EQ(recorder.Lines()[0], "audio 000000000000 000000 " + std::string(ORV_BD_NAME_LEN - 1, 'x') + " 0 0");
}

TEST_F(SdkTest, EachObjectGetsBroadcastsWithItsOwnUserData) {
  auto first = Connected();
  auto second = Connected();
  Recorder a, b;
  ASSERT_EQ(first->SetOnConfigResetCallback(OnReset, &a), ORV_SUCCESS);
  ASSERT_EQ(second->SetOnConfigResetCallback(OnReset, &b), ORV_SUCCESS);
  // Only the first object makes the request, yet both must hear of the reset, each with its own
  // recorder.
  ASSERT_EQ(first->BtmResetConfiguration(), ORV_SUCCESS);
  m_server->WaitIdle();
  EXPECT_THAT(a.Lines(), ElementsAre("reset"));
  EXPECT_THAT(b.Lines(), ElementsAre("reset"));
}

TEST_F(SdkTest, ACallbackCausedFromInsideACallbackComesAfterItReturns) {
  auto api = Connected();
  Recorder recorder;
  int depth = 0;
  recorder.during = [&] {
    // Without this stop, each reset callback would request another reset. The first run makes the
    // request at depth 1; the second reaches depth 2 and returns, leaving just its "reset" line.
    if (++depth > 1) return;
    recorder.Note("request");
    // If the callback ran nested, the second "reset" would be recorded between "request" and
    // "returned".
    api->BtmResetConfiguration();  // its callback must not run inside this one
    recorder.Note("returned");
  };
  ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, &recorder), ORV_SUCCESS);
  ASSERT_EQ(api->BtmResetConfiguration(), ORV_SUCCESS);
  m_server->WaitIdle();
  EXPECT_THAT(recorder.Lines(), ElementsAre("reset", "request", "returned", "reset"));
}

TEST_F(SdkTest, ClearFromInsideACallbackStopsFurtherOnes) {
  auto api = Connected();
  Recorder recorder;
  // Runs on the SDK's thread inside the first reset callback, so a clear that waited for running
  // callbacks without exception would wait for itself.
  recorder.during = [&] { EXPECT_EQ(api->ClearAllCallbacks(), ORV_SUCCESS); };
  ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, &recorder), ORV_SUCCESS);
  ASSERT_EQ(api->SetOnVRStatusCallback(OnVr, &recorder), ORV_SUCCESS);
  m_server->Fire({.kind = Kind::ConfigReset});
  // This event and the next may already be on their way when the clear happens, and still neither
  // may reach the recorder.
  m_server->Fire({.kind = Kind::VrStatus, .text = u"late"});
  m_server->Fire({.kind = Kind::ConfigReset});
  m_server->WaitIdle();
  EXPECT_THAT(recorder.Lines(), ElementsAre("reset"));
  // The clear has to reach the server as well, not just drop the local handlers.
  EXPECT_THAT(m_server->Sessions().at(0).listening, IsEmpty());
}

TEST_F(SdkTest, ClearReturnsOnlyAfterTheRunningCallbackEnded) {
  auto api = Connected();
  Recorder recorder;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  // Parks the callback until the test releases it, so that the clear below is certain to meet one
  // in progress.
  recorder.during = [&] {
    entered.set_value();
    released.wait();
    finished = true;
  };
  ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, &recorder), ORV_SUCCESS);
  m_server->Fire({.kind = Kind::ConfigReset});
  ASSERT_EQ(entered.get_future().wait_for(kBound), std::future_status::ready);
  auto clearing = std::async(std::launch::async, [&] {
    api->ClearConfigResetCallback();
    // Taken as soon as the clear returns; false would mean it came back while the callback was
    // still running.
    return finished.load();
  });
  EXPECT_EQ(clearing.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  release.set_value();
  ASSERT_EQ(clearing.wait_for(kBound), std::future_status::ready);
  EXPECT_TRUE(clearing.get());
}

TEST_F(SdkTest, ClearingOneKindLeavesTheOthers) {
  auto api = Connected();
  Recorder recorder;
  ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, &recorder), ORV_SUCCESS);
  ASSERT_EQ(api->SetOnStackStateChangedCallback(OnStack, &recorder), ORV_SUCCESS);
  EXPECT_EQ(api->ClearConfigResetCallback(), ORV_SUCCESS);
  // With the kind cleared the server has nobody to send it to, while the stack state registration
  // stays in place.
  EXPECT_EQ(m_server->Fire({.kind = Kind::ConfigReset}), 0);
  m_server->Fire({.kind = Kind::StackState, .status = 1});
  m_server->WaitIdle();
  EXPECT_THAT(recorder.Lines(), ElementsAre("stack 1"));
  EXPECT_THAT(m_server->Sessions().at(0).listening, ElementsAre(Kind::StackState));
  EXPECT_EQ(m_server->Calls(sim::StackOp::ClearCallback).at(0).Text("event"), "ConfigReset");
}

TEST_F(SdkTest, RefusedRegistrationKeepsTheEarlierCallback) {
  auto api = Connected();
  Recorder first, second;
  ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, &first), ORV_SUCCESS);
  // Scripted after the first registration, since otherwise that one would take the failure.
  m_server->ScriptResult(sim::StackOp::SetCallback, ORV_ERROR_NO_RESOURCES);
  EXPECT_EQ(api->SetOnConfigResetCallback(OnReset, &second), ORV_ERROR_NO_RESOURCES);
  m_server->Fire({.kind = Kind::ConfigReset});
  m_server->WaitIdle();
  // The old callback must keep its old user data too, so the event lands in the first recorder and
  // not the second.
  EXPECT_THAT(first.Lines(), ElementsAre("reset"));
  EXPECT_THAT(second.Lines(), IsEmpty());
}

TEST_F(SdkTest, ObjectMayBeDestroyedFromItsOwnCallback) {
  auto api = Connected();
  Recorder recorder;
  std::promise<void> destroyed;
  recorder.during = [&] {
    // Destroys the object while its own callback is still on the stack, so the SDK must not touch
    // the object after the callback returns.
    api.reset();
    destroyed.set_value();
  };
  ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, &recorder), ORV_SUCCESS);
  m_server->Fire({.kind = Kind::ConfigReset});
  // The second event must be dropped; a second run would add another line and set the promise
  // twice.
  m_server->Fire({.kind = Kind::ConfigReset});
  ASSERT_EQ(destroyed.get_future().wait_for(kBound), std::future_status::ready);
  m_server->WaitIdle();
  EXPECT_THAT(recorder.Lines(), ElementsAre("reset"));
  // Destroying the object also ends its session on the server.
  EXPECT_THAT(m_server->Sessions(), IsEmpty());
}

TEST_F(SdkTest, CallbacksRacingWithClearAndDestroyNeverOutliveThem) {
  // Real threads: events keep coming while objects clear and go; the sanitizers watch the rest.
  for (int round = 0; round < 50; ++round) {
    auto api = Connected();
    auto recorder = std::make_unique<Recorder>();
    ASSERT_EQ(api->SetOnConfigResetCallback(OnReset, recorder.get()), ORV_SUCCESS);
    // Fires 20 events on its own thread while this one clears, so the clear meets a different
    // moment of delivery from round to round.
    std::thread firing([&] {
      for (int i = 0; i < 20; ++i) m_server->Fire({.kind = Kind::ConfigReset});
    });
    api->ClearAllCallbacks();
    // The recorder goes before the join on purpose: events may still be firing, and a callback
    // that got past the clear would use freed memory.
    recorder.reset();  // nothing may touch it once the clear returned
    firing.join();
    api.reset();
  }
  m_server->WaitIdle();
}

}  // namespace
}  // namespace zel::package::sdk::test
