// The world's stack driver model (applications, masks, queues, events a request brings about,
// SCO links) and the scenario's "drivers" section.
#include <gtest/gtest.h>

#include "sim/scenario_loader.h"
#include "sim/stack_driver.h"
#include "sim/world.h"

namespace sim {
namespace {

std::uint32_t Code(StackDriverModel& model, std::uint32_t app) {
  DriverEvent e{};
  return model.TakeEvent(app, &e) == StackDriverModel::Take::Event ? DriverEventCode(e) : 0;
}

class StackDriverModelTest : public ::testing::Test {
 protected:
  void SetUp() override { m_model.Reset(); }
  void TearDown() override { TheWorld().Clear(); }
  ScopedWorld m_world;
  StackDriverModel m_model;
};

TEST_F(StackDriverModelTest, HandlesRunFrom0To48) {
  for (std::uint32_t i = 0; i < kDriverMaxApplications; ++i) ASSERT_EQ(m_model.Register(), i);
  EXPECT_FALSE(m_model.Register());
  EXPECT_TRUE(m_model.Deregister(7));
  EXPECT_EQ(m_model.Register(), 7u);
  EXPECT_FALSE(m_model.Deregister(49));
}

TEST_F(StackDriverModelTest, EventsGoToTheApplicationsThatAskForThem) {
  const auto a = *m_model.Register(), b = *m_model.Register();
  m_model.SetReadMask(a, 1u << 12);
  m_model.SetReadMask(b, 1u << 13);
  m_model.Post(CodeEvent(12));
  m_model.Post(CodeEvent(34));
  EXPECT_EQ(Code(m_model, a), 12u);
  EXPECT_EQ(Code(m_model, a), 34u);
  EXPECT_EQ(Code(m_model, b), 34u);
  EXPECT_EQ(Code(m_model, b), 0u);
  DriverEvent e{};
  EXPECT_EQ(m_model.TakeEvent(40, &e), StackDriverModel::Take::Gone);
}

TEST_F(StackDriverModelTest, RequestEventsWaitForTheMaskThatAsksForThem) {
  const auto a = *m_model.Register();
  m_model.PostAfterRequest({InquiryInfoEvent(RemoteDevice{}), InquiryCompleteEvent(0, 1)});
  EXPECT_EQ(Code(m_model, a), 0u);
  m_model.SetReadMask(a, 1u << 5);  // the result of that one inquiry is not asked for
  EXPECT_EQ(Code(m_model, a), 5u);
  EXPECT_EQ(Code(m_model, a), 0u);
  m_model.SetReadMask(a, 1u << 6);  // nothing left over
  EXPECT_EQ(Code(m_model, a), 0u);
}

TEST_F(StackDriverModelTest, QueuesKeepTheNewestEvents) {
  const auto a = *m_model.Register();
  m_model.SetReadMask(a, 1u << 16);
  for (size_t i = 0; i < kDriverMaxQueuedEvents + 10; ++i) m_model.Post(ScoEvent(16, static_cast<std::uint16_t>(i)));
  DriverEvent e{};
  ASSERT_EQ(m_model.TakeEvent(a, &e), StackDriverModel::Take::Event);
  EXPECT_EQ(e[8], 10);
}

TEST_F(StackDriverModelTest, TheRadioSwitchBringsEnabledAndDisabled) {
  Scenario withRadio;
  withRadio.radio = LocalRadio{};
  ASSERT_TRUE(TheWorld().Load(withRadio));
  m_model.Reset();
  const auto a = *m_model.Register();
  m_model.SetReadMask(a, 1u << 25 | 1u << 26);
  TheWorld().SetRadioPower(false);
  TheWorld().SetRadioPower(true);
  EXPECT_EQ(Code(m_model, a), 26u);
  EXPECT_EQ(Code(m_model, a), 25u);
}

TEST_F(StackDriverModelTest, ThreeScoLinks) {
  EXPECT_EQ(m_model.OpenScoLink(0x1234), 0);
  EXPECT_EQ(m_model.OpenScoLink(std::nullopt), 1);
  EXPECT_EQ(m_model.OpenScoLink(0x5678), 2);
  EXPECT_FALSE(m_model.OpenScoLink(0x9));
  EXPECT_EQ(m_model.ScoLinkAddress(0), 0x1234u);
  EXPECT_EQ(m_model.ScoLinkAddress(1), std::nullopt);
  EXPECT_TRUE(m_model.CloseScoLink(1));
  EXPECT_FALSE(m_model.CloseScoLink(1));
  EXPECT_FALSE(m_model.ScoLinkOpen(1));
}

TEST(ScenarioDriversSectionTest, ReadsTheSection) {
  Scenario s;
  ASSERT_TRUE(ParseScenario(R"({"drivers": {"stack": {"present": false, "version": "0x10314"},
      "audio": {"capture": true}, "features": "ff 00 11 22 33 44 55 66"}})", &s).ok);
  EXPECT_FALSE(s.drivers.stack.present);
  EXPECT_EQ(s.drivers.stack.version, 0x10314u);
  EXPECT_TRUE(s.drivers.audio.present);
  EXPECT_TRUE(s.drivers.audio.capture);
  EXPECT_EQ(s.drivers.features[0], 0xFF);
  EXPECT_EQ(s.drivers.features[7], 0x66);
}

TEST(ScenarioDriversSectionTest, MistakesNameTheirField) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"drivers": {"stack": {"colour": 1}}})", "drivers.stack.colour: unknown field"},
      {R"({"drivers": {"features": "ff"}})", "drivers.features: not 8 hex bytes"},
      {R"({"drivers": {"audio": 3}})", "drivers.audio: not an object"},
      {R"({"drivers": {"stack": {"version": "0x100000000"}}})", "drivers.stack.version: out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario s;
    const LoadResult r = ParseScenario(c.text, &s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << r.error;
  }
}

}  // namespace
}  // namespace sim
