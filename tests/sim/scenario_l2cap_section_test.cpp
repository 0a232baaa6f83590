// The scenario's "l2cap" and "l2capIncoming" sections: a full one read back, defaults, and each
// mistake reported with its path.
#include <gtest/gtest.h>

#include "sim/scenario_loader.h"

namespace sim {
namespace {

TEST(ScenarioL2capSectionTest, AFullSectionReadsBack) {
  Scenario s;
  const LoadResult r = ParseScenario(R"({
    "l2cap": {"driver": false, "interface": true, "version": "0x00020001",
              "mtus": [{"device": "02:5a:11:c0:60:01", "psm": "0x1001", "mtu": 256}],
              "linkKeys": [{"device": "02:5a:11:c0:60:01", "key": "000102030405060708090a0b0c0d0e0f"}]},
    "l2capIncoming": [{"device": "02:5a:11:c0:60:01", "psm": 17, "afterMs": 20, "send": "hi", "disconnectAfterMs": 0},
                      {"device": "02:5a:11:c0:60:02", "psm": 17}]
  })", &s);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(s.l2cap.driver);
  EXPECT_TRUE(s.l2cap.interface);
  EXPECT_EQ(s.l2cap.version, 0x00020001u);
  ASSERT_EQ(s.l2cap.mtus.size(), 1u);
  EXPECT_EQ(s.l2cap.mtus[0], (L2capServiceMtu{0x025A11C06001, 0x1001, 256}));
  ASSERT_EQ(s.l2cap.linkKeys.size(), 1u);
  EXPECT_EQ(s.l2cap.linkKeys[0].key[15], 0x0F);
  ASSERT_EQ(s.l2cap.incoming.size(), 2u);
  EXPECT_EQ(s.l2cap.incoming[0], (L2capIncoming{0x025A11C06001, 17, 20, "hi", 0}));
  EXPECT_EQ(s.l2cap.incoming[1].disconnectAfterMs, std::nullopt);
  Scenario empty;
  ASSERT_TRUE(ParseScenario("{}", &empty).ok);
  EXPECT_EQ(empty.l2cap, L2capScenario{});
}

TEST(ScenarioL2capSectionTest, MistakesAreReportedWithTheirPath) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"l2cap": {"colour": 1}})", "l2cap.colour: unknown field"},
      {R"({"l2cap": {"driver": 1}})", "l2cap.driver: not true or false"},
      {R"({"l2cap": {"mtus": [{"device": "02:5a:11:c0:60:01", "psm": 1, "mtu": 47}]}})",
       "l2cap.mtus[0].mtu: below the L2CAP minimum of 48"},
      {R"({"l2cap": {"linkKeys": [{"device": "02:5a:11:c0:60:01", "key": "0011"}]}})",
       "l2cap.linkKeys[0].key: not 16 bytes"},
      {R"({"l2capIncoming": [{"psm": 17}]})", "l2capIncoming[0].device: missing"},
      {R"({"l2capIncoming": [{"device": "02:5a:11:c0:60:01", "psm": 0}]})", "l2capIncoming[0].psm: not an L2CAP PSM"},
      {R"({"l2capIncoming": [{"device": "02:5a:11:c0:60:01", "psm": 17, "afterMs": 600001}]})",
       "l2capIncoming[0].afterMs: out of range (at most 600000 = 0x927c0)"},
      {R"({"l2capIncoming": {}})", "l2capIncoming: not an array"},
  };
  for (const Case& c : cases) {
    Scenario s;
    const LoadResult r = ParseScenario(c.text, &s);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace sim
