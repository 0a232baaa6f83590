// The kernel's binary values under HKLM "SOFTWARE\Morwen\LM": round trip, a read-only HKLM
// (a user without administrator rights) and the access masks under WOW64.
#include <gtest/gtest.h>

#include <vector>

#include "platform/registry/test_registry.h"
#include "platform/system/system_info.h"
#include "stack/gki.h"
#include "stack/gki_state.h"

namespace {

class GkiLmValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { gki_detail::ForgetWow64(); }
  void TearDown() override {
    zel::system::SetWow64(false);
    gki_detail::ForgetWow64();
  }
  REGSAM AccessOf(zel::registry::RegCall call) const {
    for (const auto& c : m_registry.Calls())
      if (c.call == call && c.key == u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Morwen\\LM") return c.access;
    return 0xdeadbeef;
  }
  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(GkiLmValuesTest, ValuesRoundTripAsBinary) {
  const BYTE key[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(GKI_write_lm_value("LinkKey", key, sizeof key), 0u);
  BYTE read[5] = {};
  EXPECT_EQ(GKI_read_lm_value("LinkKey", read, sizeof read), 0u);
  EXPECT_EQ(std::vector<BYTE>(read, read + 5), std::vector<BYTE>(key, key + 5));
  EXPECT_EQ(AccessOf(zel::registry::RegCall::CreateKey), 0xF003Fu);
  EXPECT_EQ(AccessOf(zel::registry::RegCall::OpenKey), KEY_QUERY_VALUE);
  BYTE untouched[2] = {0xAA, 0xAA};
  EXPECT_EQ(GKI_read_lm_value("Missing", untouched, sizeof untouched), 0u);
  EXPECT_EQ(untouched[0], 0xAA);
}

TEST_F(GkiLmValuesTest, AReadOnlyMachineHiveFailsWritesButStillReads) {
  const BYTE value[] = {9, 8};
  ASSERT_EQ(GKI_write_lm_value("V", value, sizeof value), 0u);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_EQ(GKI_write_lm_value("V", value, sizeof value), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  BYTE read[2] = {};
  GKI_read_lm_value("V", read, sizeof read);
  EXPECT_EQ(read[0], 9);
  EXPECT_EQ(read[1], 8);
}

TEST_F(GkiLmValuesTest, UnderWow64TheSixtyFourBitViewIsAsked) {
  zel::system::SetWow64(true);
  EXPECT_TRUE(GKI_is_wow64());
  const BYTE value[] = {1};
  GKI_write_lm_value("W", value, 1);
  BYTE read[1] = {};
  GKI_read_lm_value("W", read, 1);
  EXPECT_EQ(AccessOf(zel::registry::RegCall::CreateKey), 0xF013Fu);
  EXPECT_EQ(AccessOf(zel::registry::RegCall::OpenKey), 0x101u);
  zel::system::SetWow64(false);
  EXPECT_TRUE(GKI_is_wow64());  // cached after the first answer
}

}  // namespace
