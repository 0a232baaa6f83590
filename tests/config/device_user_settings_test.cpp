// CBTDevPerUserCfg: per-user authentication values and the trust mask.
#include "config/device_user_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Checks the per-user device record end to end: values go in through one CBTDevPerUserCfg object
// and come back through raw registry reads, a second object, or the static IsTrusted. The object
// is keyed by the address as text, while IsTrusted takes the same address as six bytes, so both
// forms must lead to one record. The trust mask has its own save and read pair, apart from Save
// and Read for the texts and the flag. A ScopedTestRegistry opens each test and must exist before
// the first registry access.
constexpr char16_t kAddressText[] = u"00:1a:7d:da:71:13";
// The same address as the text above, one byte per pair in the same order. If the two drift apart,
// the all_64_bits row fails, because the mask is then saved under one record and looked up under
// another.
constexpr BYTE kAddress[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
const std::u16string kRecord = u"Software\\Veltrix\\BTConfig\\Devices\\00:1a:7d:da:71:13";

struct MaskCase {
  const char* label;
  // False leaves the registry empty, and the mask of that row is then never used.
  bool stored;
  ULONGLONG mask;
  bool trusted;
};

class Trust : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Trust, TrustedOnlyWithEveryBitSet) {
  zel::registry::ScopedTestRegistry reg;
  const MaskCase& c = GetParam();
  if (c.stored) {
    // The writing object is gone before IsTrusted runs, so the answer has to come from the stored
    // record.
    CBTDevPerUserCfg cfg(kAddressText);
    ASSERT_EQ(cfg.SaveTrustedMask(c.mask), ERROR_SUCCESS);
  }
  EXPECT_EQ(CBTDevPerUserCfg::IsTrusted(kAddress), c.trusted);
}

// Shifting ~0ull right by one clears just bit 63, and 0xFFFFFFFF fills just the lower 32 bits, so
// a test for non-zero or a comparison cut to a DWORD would fail here.
INSTANTIATE_TEST_SUITE_P(Table, Trust,
                         ::testing::Values(MaskCase{"all_64_bits", true, ~0ull, true},
                                           MaskCase{"63_bits", true, ~0ull >> 1, false},
                                           MaskCase{"low_half_only", true, 0xFFFFFFFFull, false},
                                           MaskCase{"zero", true, 0, false},
                                           MaskCase{"missing_record", false, 0, false}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.label); });

TEST(TrustMask, IsStoredAsEightLittleEndianBytesInTheUsersHive) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevPerUserCfg cfg(kAddressText);
  ASSERT_EQ(cfg.SaveTrustedMask(0x0102030405060708ull), ERROR_SUCCESS);
  // Saving also updates the object's own field, so no read is needed afterwards.
  EXPECT_EQ(cfg.m_ullTrustedMask, 0x0102030405060708ull);
  const auto v = GetValue(HKEY_CURRENT_USER, kRecord, u"TrustedMaskUser");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, REG_BINARY);
  // The lowest byte, 0x08, comes first. Eight different bytes make a swapped order or a swapped
  // half visible.
  EXPECT_EQ(v->data, (std::vector<BYTE>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
  CBTDevPerUserCfg back(kAddressText);
  ASSERT_EQ(back.ReadTrustedMask(), ERROR_SUCCESS);
  EXPECT_EQ(back.m_ullTrustedMask, 0x0102030405060708ull);
}

TEST(TrustMask, MissingRecordAnswersTheOpensError) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevPerUserCfg cfg(kAddressText);
  // A marker that is neither zero nor a full mask, to show that a failed read leaves the field
  // alone.
  cfg.m_ullTrustedMask = 5;
  EXPECT_EQ(cfg.ReadTrustedMask(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(cfg.m_ullTrustedMask, 5u);
  // This creates the record too, so the next open succeeds and the read reports success although
  // three bytes cannot fill the eight-byte mask.
  SetValue(HKEY_CURRENT_USER, kRecord, u"TrustedMaskUser", REG_BINARY, {1, 2, 3});
  EXPECT_EQ(cfg.ReadTrustedMask(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_ullTrustedMask, 5u);  // a short mask is no mask
}

TEST(PerUserRecord, TextsAreStoredAtFullWidthWithZeroPaddingAndReadBack) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevPerUserCfg cfg(kAddressText);
  // A longer former password must not survive behind the NUL of the new one.
  std::memcpy(cfg.m_szOAPPAuthenticationPassword, u"longsecret", 22);
  // Eight bytes are three characters and the NUL. They cover "long", so "secret" still sits behind
  // the new terminator when Save runs.
  std::memcpy(cfg.m_szOAPPAuthenticationPassword, u"abc", 8);
  std::memcpy(cfg.m_szOAPPAuthenticationUserId, u"user", 10);
  cfg.m_dwAutoAuthorize = 1;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);

  const auto password = GetValue(HKEY_CURRENT_USER, kRecord, u"OAPPAuthenticationPassword");
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(password->type, REG_BINARY);
  // 520 bytes are 260 wide characters, the full field and not the length of the text.
  ASSERT_EQ(password->data.size(), 520u);
  std::vector<BYTE> expected = WideBytes(u"abc", true);
  // The eight bytes of "abc" and its NUL, then 512 zeros. Leftovers of the longer password would
  // break the comparison.
  expected.resize(520, 0);
  EXPECT_EQ(password->data, expected);
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRecord, u"OAPPAuthenticationUserId")->data.size(), 520u);

  CBTDevPerUserCfg back(kAddressText);
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(back.m_szOAPPAuthenticationPassword), u"abc");
  EXPECT_EQ(std::u16string(back.m_szOAPPAuthenticationUserId), u"user");
  EXPECT_EQ(back.m_dwAutoAuthorize, 1u);
  // Save leaves the mask out, so storing the texts cannot create or change a trust decision.
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kRecord, u"TrustedMaskUser").has_value());
}

TEST(PerUserRecord, MalformedAddressIsRefused) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevPerUserCfg cfg(u"not an address");
  EXPECT_EQ(cfg.Save(), ERROR_INVALID_NAME);
  EXPECT_EQ(cfg.SaveTrustedMask(~0ull), ERROR_INVALID_NAME);
  EXPECT_EQ(cfg.ReadTrustedMask(), ERROR_INVALID_NAME);
  // Looking at the top key shows that the refusal comes before any part of the path is created.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Veltrix"));
}

}  // namespace
