// Events: which writers tell listeners what, and the guarantees around delivery: outside the
// world's lock, safe unsubscription from inside a callback, and no callback running after
// Unsubscribe returns.
#include "sim/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace sim {
namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = WorldEventKind;

// Checks what the world's listeners hear, and when. The fixture loads a radio and one phone, and
// Record subscribes a listener that collects into m_events, after which a test calls writers and
// compares. Events have arrived by the time a writer returns, so no waiting is needed. A table
// covers the writers one by one; the tests after it change subscriptions or the world during
// delivery, or bring in a second thread.
constexpr Address kRadio = 0x00AA00000001;
constexpr Address kPhone = 0x00AA00000002;
constexpr Address kOther = 0x00AA00000003;

class WorldEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalRadio radio;
    radio.address = kRadio;
    RemoteDevice phone;
    phone.address = kPhone;
    ASSERT_TRUE(m_world->Load({radio, {phone}, {}, {}}));
  }
  // Collects every event from now on.
  std::vector<WorldEvent>& Record() {
    // The token is dropped on purpose of no later removal: this listener stays until the world is
    // reset.
    m_world->Subscribe([this](const WorldEvent& e) { m_events.push_back(e); });
    // A reference to the live vector: take it before writing and read it afterwards.
    return m_events;
  }

  ScopedWorld m_world;
  std::vector<WorldEvent> m_events;
};

// One row: a writer to run on the loaded world and the exact events it must cause, in order. An
// empty list demands silence.
struct WriterCase {
  const char* name;
  std::function<void(World&)> write;
  std::vector<WorldEvent> events;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
// bytes.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class WorldWriterEventsTest : public WorldEventsTest,
                              public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WorldWriterEventsTest, TellsListenersExactlyWhatChanged) {
  // Has to come before the writer runs, since a listener hears only events after its subscription.
  auto& events = Record();
  GetParam().write(*m_world);
  EXPECT_THAT(events, ElementsAreArray(GetParam().events));
}

// A device the loaded world does not have, for rows that need a new address.
RemoteDevice Other() {
  RemoteDevice d;
  d.address = kOther;
  return d;
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Writers, WorldWriterEventsTest,
    ::testing::Values(
        WriterCase{"AddDevice", [](World& w) { w.AddDevice(Other()); },
                   {{Kind::DeviceAppeared, kOther}}},
        WriterCase{"AddExistingDevice", [](World& w) {
                     // Has the loaded phone's address, so the add is refused and nobody is told.
                     RemoteDevice d;
                     d.address = kPhone;
                     w.AddDevice(d);
                   }, {}},
        WriterCase{"RemoveDevice", [](World& w) { w.RemoveDevice(kPhone); },
                   {{Kind::DeviceRemoved, kPhone}}},
        WriterCase{"RemoveUnknownDevice", [](World& w) { w.RemoveDevice(kOther); }, {}},
        WriterCase{"ConnectThenDisconnect",
                   [](World& w) {
                     w.SetConnected(kPhone, true);
                     w.SetConnected(kPhone, true);  // no change, no event
                     w.SetConnected(kPhone, false);
                   },
                   {{Kind::DeviceConnected, kPhone}, {Kind::DeviceDisconnected, kPhone}}},
        WriterCase{"RadioOffThenOn",
                   [](World& w) {
                     // Three calls but two events: the repeated power-off changes nothing. The
                     // events carry the radio's own address.
                     w.SetRadioPower(false);
                     w.SetRadioPower(false);
                     w.SetRadioPower(true);
                   },
                   {{Kind::RadioOff, kRadio}, {Kind::RadioOn, kRadio}}},
        WriterCase{"PairingSucceeds", [](World& w) { w.CompletePairing(kPhone, true); },
                   {{Kind::PairingCompleted, kPhone, true}}},
        WriterCase{"PairingFails", [](World& w) { w.CompletePairing(kPhone, false); },
                   {{Kind::PairingCompleted, kPhone, false}}},
        WriterCase{"QuietWriters",
                   [](World& w) {
                     // These writers raise no events, even though this one flips connected. Only
                     // SetConnected announces that change.
                     w.UpdateDevice(kPhone, [](RemoteDevice& d) { d.connected = true; });
                     w.SetRadio(LocalRadio{});
                     w.SetFault("x", true);
                     w.Load(Scenario{});
                   },
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldEventsTest, PairingOutcomeIsInTheWorldBeforeListenersHear) {
  std::vector<bool> pairedWhenTold;
  m_world->Subscribe([&](const WorldEvent& e) {
    // Asks the world, not the event, so the list shows what was already stored when the callback
    // ran.
    pairedWhenTold.push_back(TheWorld().Device(e.address)->paired);
  });
  m_world->CompletePairing(kPhone, false);
  m_world->CompletePairing(kPhone, true);
  EXPECT_THAT(pairedWhenTold, ElementsAre(false, true));
  EXPECT_TRUE(m_world->Device(kPhone)->remembered);
}

TEST_F(WorldEventsTest, ListenersMayChangeTheWorldFromTheirCallback) {
  auto& events = Record();
  // The nested write raises a second event inside the first delivery. The kind check ends the
  // chain, as that second event is DeviceConnected.
  m_world->Subscribe([](const WorldEvent& e) {
    if (e.kind == Kind::DeviceAppeared) TheWorld().SetConnected(e.address, true);
  });
  m_world->AddDevice(Other());
  EXPECT_THAT(events, ElementsAre(WorldEvent{Kind::DeviceAppeared, kOther},
                                  WorldEvent{Kind::DeviceConnected, kOther}));
  EXPECT_TRUE(m_world->Device(kOther)->connected);
}

TEST_F(WorldEventsTest, UnsubscribingItselfInsideTheCallbackStopsFurtherCalls) {
  int calls = 0;
  // Captured by reference, because the token exists only once Subscribe has returned.
  SubscriptionToken token = 0;
  token = m_world->Subscribe([&](const WorldEvent&) {
    ++calls;
    TheWorld().Unsubscribe(token);
  });
  auto& events = Record();
  m_world->SetConnected(kPhone, true);
  m_world->SetConnected(kPhone, false);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(events.size(), 2u) << "the other listener keeps hearing";
}

// The first listener removes the second in the middle of a delivery. The removal counts at once,
// even for the event already on its way.
TEST_F(WorldEventsTest, ListenerRemovedByAnEarlierOneMissesTheCurrentEvent) {
  SubscriptionToken second = 0;
  m_world->Subscribe([&](const WorldEvent&) { TheWorld().Unsubscribe(second); });
  int secondCalls = 0;
  second = m_world->Subscribe([&](const WorldEvent&) { ++secondCalls; });
  m_world->SetConnected(kPhone, true);
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(WorldEventsTest, ListenerAddedDuringDeliveryHearsOnlyLaterEvents) {
  int lateCalls = 0;
  bool added = false;
  m_world->Subscribe([&](const WorldEvent&) {
    // Without the flag, the second event would subscribe yet another listener.
    if (!added) {
      added = true;
      TheWorld().Subscribe([&](const WorldEvent&) { ++lateCalls; });
    }
  });
  m_world->SetConnected(kPhone, true);
  EXPECT_EQ(lateCalls, 0);
  m_world->SetConnected(kPhone, false);
  EXPECT_EQ(lateCalls, 1);
}

// Waiting for running callbacks would never end here, because the callback is itself the caller of
// ResetWorld.
TEST_F(WorldEventsTest, ResetInsideACallbackDoesNotWaitForItself) {
  m_world->Subscribe([](const WorldEvent&) { ResetWorld(); });
  m_world->SetConnected(kPhone, true);
  EXPECT_EQ(m_world->Snapshot(), Scenario{});
}

// Tokens must not be reused after a reset: if numbering began again, the old token could equal the
// one Record gets and remove its listener.
TEST_F(WorldEventsTest, ATokenFromBeforeAResetCannotRemoveANewListener) {
  const SubscriptionToken old = m_world->Subscribe([](const WorldEvent&) {});
  ResetWorld();
  RemoteDevice phone;
  phone.address = kPhone;
  // The reset took the phone away, and SetConnected on an unknown device would raise no event to
  // count.
  ASSERT_TRUE(m_world->Load({std::nullopt, {phone}, {}, {}}));
  auto& events = Record();
  m_world->Unsubscribe(old);
  m_world->SetConnected(kPhone, true);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(WorldEventsTest, UnsubscribeFromAnotherThreadReturnsOnlyAfterTheCallbackFinished) {
  // Two promises fix the order: entered reports that the callback is running, and release lets it
  // finish.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  const SubscriptionToken token = m_world->Subscribe([&](const WorldEvent&) {
    entered.set_value();
    released.wait();
    finished = true;
  });
  // The callback blocks its writer, so the write needs a thread of its own.
  std::thread deliverer([&] { TheWorld().SetConnected(kPhone, true); });
  entered.get_future().wait();

  std::atomic<bool> unsubscribed{false};
  std::thread remover([&] {
    TheWorld().Unsubscribe(token);
    unsubscribed = true;
    EXPECT_TRUE(finished) << "Unsubscribe returned while the callback was still running";
  });
  // Give the remover a chance to reach its wait; correctness does not depend on it.
  for (int i = 0; i < 1000 && !unsubscribed; ++i) std::this_thread::yield();
  // Holds under any scheduling: the callback cannot end before release is set, and Unsubscribe
  // must not return before the callback ends.
  EXPECT_FALSE(unsubscribed);
  // Must come before the joins, since both threads are held up by the callback that waits for
  // this.
  release.set_value();
  remover.join();
  deliverer.join();
  EXPECT_TRUE(unsubscribed);
}

TEST_F(WorldEventsTest, ListenersRunOutsideTheWorldsLock) {
  // A listener on another thread reading the world while a callback is in progress would
  // deadlock if delivery held the lock.
  std::promise<bool> readerDone;
  m_world->Subscribe([&](const WorldEvent&) {
    // Another thread is needed because a recursive lock would let the delivering thread itself
    // through.
    std::thread reader([&] { readerDone.set_value(TheWorld().Device(kPhone).has_value()); });
    reader.join();
  });
  m_world->SetConnected(kPhone, true);
  EXPECT_TRUE(readerDone.get_future().get());
}

}  // namespace
}  // namespace sim
