// Notification entries: "String" read rules (empty clears, missing keeps) and the write-only
// "Name".
#include "config/notification_sound_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/settings_values.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Drives CNotificationSoundsCfg against one entry key in the test registry and checks its fields
// and the recorded calls. The table cases start from a field that holds "held", so unchanged text
// means the stored value was passed over and an empty field means it was taken as a clear. The
// last test saves one filled object, checks the order of its writes, then reads the entry into a
// fresh object.
constexpr char16_t kEntry[] = u"Software\\Veltrix\\BTConfig\\Notifications\\00:11:22:33:44:55";

struct StringCase {
  const char* label;
  std::optional<std::vector<BYTE>> stored;  // "String" as stored; nullopt: no value
  std::u16string expected;                  // the field after reading, starting from "held"
};

class NotificationString : public ::testing::TestWithParam<StringCase> {};

TEST_P(NotificationString, ReadFollowsWhatIsStored) {
  zel::registry::ScopedTestRegistry reg;
  const StringCase& c = GetParam();
  // Makes the entry exist even when the case stores no "String", so Read succeeds. Getting the 3
  // back shows that a skipped text does not keep the other value from being read.
  SetDword(HKEY_CURRENT_USER, kEntry, u"Notify", 3);
  if (c.stored) SetValue(HKEY_CURRENT_USER, kEntry, u"String", REG_SZ, *c.stored);
  CNotificationSoundsCfg cfg(u"00:11:22:33:44:55");
  zel::config::CopyWideField(cfg.m_szString, u"held");
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cfg.m_szString), c.expected);
  EXPECT_EQ(cfg.m_dwNotify, 3u);
}

// In the last case 260 characters plus the terminator make 261, one more than the field holds.
INSTANTIATE_TEST_SUITE_P(
    Table, NotificationString,
    ::testing::Values(StringCase{"missing_keeps", std::nullopt, u"held"},
                      StringCase{"zero_bytes_clears", std::vector<BYTE>{}, u""},
                      StringCase{"only_nul_clears", WideBytes(u"", true), u""},
                      StringCase{"text_is_taken", WideBytes(u"ring.wav", true), u"ring.wav"},
                      // Data larger than the 260-character field are not taken.
                      StringCase{"too_long_keeps", WideBytes(std::u16string(260, u'x'), true), u"held"}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.label); });

TEST(NotificationSounds, NameIsWrittenLastButNeverRead) {
  zel::registry::ScopedTestRegistry reg;
  CNotificationSoundsCfg out(u"00:11:22:33:44:55");
  zel::config::CopyWideField(out.m_szString, u"ring.wav");
  zel::config::CopyWideField(out.m_szName, u"Headset");
  out.m_dwItemData = 12;
  out.m_dwNotify = 2;
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  std::vector<std::u16string> order;
  // Keeps the value writes in call order, so a missing, extra or swapped write fails the
  // comparison.
  for (const auto& call : reg.Calls())
    if (call.call == zel::registry::RegCall::SetValue) order.push_back(call.value);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"String", u"ItemData", u"Notify", u"Name"}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kEntry, u"Name")->data, WideBytes(u"Headset", true));

  CNotificationSoundsCfg in(u"00:11:22:33:44:55");
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(in.m_szString), u"ring.wav");
  EXPECT_EQ(in.m_dwItemData, 12u);
  EXPECT_EQ(in.m_dwNotify, 2u);
  // The stored "Headset" was confirmed above, so the empty field means Read passed over it.
  EXPECT_EQ(in.m_szName[0], 0);
}

}  // namespace
