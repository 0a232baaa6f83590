// Pairing requests: heard on a thread of their own, the first answer recorded, the outcome
// handed to the world once on collection, and resets that wait for requests still running.
#include "sim/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace sim {
namespace {
using ::testing::ElementsAre;

// Follows a pairing request from Raise to Collect. Raise returns a ticket, the agent hears the
// request on another thread and may call Answer with that ticket, and Collect returns the outcome
// and applies it to the world. The tests read what the agent wrote after Collect has returned,
// which is why those variables need no lock. The fixture loads a world with one radio and one
// phone, and records each event along with the thread it arrived on.
constexpr Address kPhone = 0x00AA00000002;

class PairingDeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalRadio radio;
    radio.address = 0x00AA00000001;
    RemoteDevice phone;
    phone.address = kPhone;
    Scenario s;
    s.radio = radio;
    s.devices = {phone};
    ASSERT_TRUE(m_world->Load(s));
    // Subscribing after the load keeps the load itself out of the recorded events.
    m_world->Subscribe([this](const WorldEvent& e) {
      m_events.push_back(e);
      m_eventThreads.push_back(std::this_thread::get_id());
    });
  }
  PairingDesk& Desk() { return m_world->Pairing(); }

  ScopedWorld m_world;
  std::vector<WorldEvent> m_events;
  std::vector<std::thread::id> m_eventThreads;
};

TEST_F(PairingDeskTest, AnAnsweredRequestIsHeardElsewhereAndPairsTheDeviceWhenCollected) {
  PairingRequest heard{};
  Desk().SetAgent([&](PairingTicket ticket, const PairingRequest& request) {
    heard = request;
    PairingAnswer answer;
    answer.accepted = true;
    answer.pin = "0000";
    EXPECT_TRUE(Desk().Answer(ticket, answer));
  });
  const PairingTicket ticket = Desk().Raise({kPhone, PairingMethod::Legacy, 0});
  const auto outcome = Desk().Collect(ticket);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(heard, (PairingRequest{kPhone, PairingMethod::Legacy, 0}));
  // The agent runs on a thread of its own, yet the world's event below arrives on the thread that
  // collects.
  EXPECT_NE(outcome->agentThread, std::this_thread::get_id());
  ASSERT_TRUE(outcome->answer);
  EXPECT_EQ(outcome->answer->pin, "0000");
  EXPECT_TRUE(outcome->Accepted());
  EXPECT_TRUE(m_world->Device(kPhone)->paired);
  EXPECT_TRUE(m_world->Device(kPhone)->remembered);
  EXPECT_THAT(m_events, ElementsAre(WorldEvent{WorldEventKind::PairingCompleted, kPhone, true}));
  EXPECT_THAT(m_eventThreads, ElementsAre(std::this_thread::get_id()));
  // A second collection tells the world nothing more.
  EXPECT_TRUE(Desk().Collect(ticket));
  EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(PairingDeskTest, SilenceAndRefusalFailThePairingButAPasskeyNotificationNeedsNoAnswer) {
  // The passkey row ends paired although its outcome is not accepted, so Accepted() alone does not
  // tell whether the device was paired.
  const struct {
    PairingMethod method;
    bool agentRefuses;
    bool paired;
  } cases[] = {
      {PairingMethod::NumericComparison, false, false},
      {PairingMethod::Legacy, true, false},
      {PairingMethod::PasskeyNotification, false, true},
  };
  for (const auto& c : cases) {
    // Undoes the previous row's pairing. The events are cleared afterwards, so that anything this
    // update reports is not counted.
    m_world->UpdateDevice(kPhone, [](RemoteDevice& d) { d.paired = d.remembered = false; });
    m_events.clear();
    Desk().SetAgent([&](PairingTicket ticket, const PairingRequest&) {
      if (c.agentRefuses) Desk().Answer(ticket, PairingAnswer{});
    });
    const auto outcome = Desk().Collect(Desk().Raise({kPhone, c.method, 123456}));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->Accepted());
    // A refusal is an answer with accepted unset; silence leaves no answer at all.
    EXPECT_EQ(outcome->answer.has_value(), c.agentRefuses);
    EXPECT_EQ(m_world->Device(kPhone)->paired, c.paired) << static_cast<int>(c.method);
    EXPECT_THAT(m_events, ElementsAre(WorldEvent{WorldEventKind::PairingCompleted, kPhone, c.paired}));
  }
}

TEST_F(PairingDeskTest, OnlyTheFirstAnswerCountsAndNoneAfterTheAgentReturned) {
  PairingTicket seen = 0;
  Desk().SetAgent([&](PairingTicket ticket, const PairingRequest&) {
    seen = ticket;
    // A default PairingAnswer is a refusal, so the outcome below shows that the later acceptance
    // did not replace it.
    PairingAnswer no;
    EXPECT_TRUE(Desk().Answer(ticket, no));
    PairingAnswer yes;
    yes.accepted = true;
    EXPECT_FALSE(Desk().Answer(ticket, yes));
  });
  const PairingTicket ticket = Desk().Raise({kPhone, PairingMethod::NumericComparison, 1});
  const auto outcome = Desk().Collect(ticket);
  EXPECT_EQ(seen, ticket);
  EXPECT_FALSE(outcome->Accepted());
  PairingAnswer late;
  late.accepted = true;
  EXPECT_FALSE(Desk().Answer(ticket, late));
  // A ticket that was never issued is refused by Answer and gives an empty result from Collect.
  EXPECT_FALSE(Desk().Answer(ticket + 100, late));
  EXPECT_FALSE(Desk().Collect(ticket + 100));
}

TEST_F(PairingDeskTest, ARequestNobodyHearsEndsUnanswered) {
  // No agent is set here, and Collect must still return instead of waiting for one.
  const auto outcome = Desk().Collect(Desk().Raise({kPhone, PairingMethod::Legacy, 0}));
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->answer);
  EXPECT_FALSE(m_world->Device(kPhone)->paired);
}

TEST_F(PairingDeskTest, ResetWaitsForARequestStillBeingHeard) {
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  std::atomic<bool> returned{false};
  Desk().SetAgent([&](PairingTicket, const PairingRequest&) {
    entered.set_value();
    released.wait();
    returned = true;
  });
  Desk().Raise({kPhone, PairingMethod::Legacy, 0});
  // Makes sure the agent is already running, so that Clear meets a request in progress.
  entered.get_future().wait();
  // Clear blocks this thread until the agent returns, so the release has to come from another one.
  std::thread releaser([&] { release.set_value(); });
  m_world->Clear();
  // The flag is set after the agent's wait, so true here means that Clear did not return ahead of
  // it.
  EXPECT_TRUE(returned);
  EXPECT_TRUE(Desk().Outcomes().empty());
  releaser.join();
}

}  // namespace
}  // namespace sim
