// Business cards: "%04d" names from the card number, the long "Info" text, and deleting all.
#include "config/business_card_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_values.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// The card number and the key name are derived from each other: the constructor parses the number
// out of a name, and Save makes a name from the number when there is none. The tests follow both
// directions, store and re-read a full card, and finally remove the parent key with all its cards.
constexpr char16_t kCards[] = u"Software\\Veltrix\\BTConfig\\BusinessCards";

struct CardNameCase {
  const char* label;
  const char16_t* keyName;
  DWORD expectedNumber;
};

class BusinessCardNumber : public ::testing::TestWithParam<CardNameCase> {};

TEST_P(BusinessCardNumber, IsParsedFromTheKeyName) {
  const CardNameCase& c = GetParam();
  EXPECT_EQ(CBTBusinessCardCfg(c.keyName).m_dwCardNumber, c.expectedNumber);
}

// The four-digit width is only a minimum, so 10000 is parsed in full. A missing name and a name
// without digits both give 0.
INSTANTIATE_TEST_SUITE_P(Table, BusinessCardNumber,
                         ::testing::Values(CardNameCase{"no_name", nullptr, 0}, CardNameCase{"padded", u"0007", 7},
                                           CardNameCase{"wide", u"10000", 10000},
                                           CardNameCase{"not_a_number", u"Mine", 0}),
                         [](const ::testing::TestParamInfo<CardNameCase>& info) {
                           return std::string(info.param.label);
                         });

TEST(BusinessCard, UnnamedCardIsSavedUnderItsPaddedNumberAndRoundTrips) {
  zel::registry::ScopedTestRegistry reg;
  CBTBusinessCardCfg out;
  // No key name is set, so Save has to build one: 5 padded to four digits is 0005.
  out.m_dwCardNumber = 5;
  out.m_dwPimID = 3;
  zel::config::CopyWideField(out.m_szBusinessCardID, u"{card-5}");
  zel::config::CopyWideField(out.m_szName, u"A. Person");
  // The longest text that still leaves room for the terminator, which would reveal a shorter limit
  // on either the write or the read side.
  const std::u16string info(BUSINESS_CARD_INFO_CHARS - 1, u'i');
  zel::config::CopyWideField(out.m_szInfo, info.c_str());
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kCards), std::vector<std::u16string>{u"0005"});

  CBTBusinessCardCfg in(u"0005");
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(in.m_dwCardNumber, 5u);
  EXPECT_EQ(in.m_dwPimID, 3u);
  EXPECT_EQ(std::u16string(in.m_szBusinessCardID), u"{card-5}");
  EXPECT_EQ(std::u16string(in.m_szName), u"A. Person");
  EXPECT_EQ(std::u16string(in.m_szInfo), info);
}

TEST(DeleteBusinessCards, RemovesEveryCardAndFailsWithoutTheParent) {
  zel::registry::ScopedTestRegistry reg;
  // Must come before the keys are created, since it checks the result when there is no parent key.
  EXPECT_FALSE(DeleteBusinessCards());
  CreateKey(HKEY_CURRENT_USER, std::u16string(kCards) + u"\\0001");
  CreateKey(HKEY_CURRENT_USER, std::u16string(kCards) + u"\\0002");
  EXPECT_TRUE(DeleteBusinessCards());
  // The parent key goes together with the cards, while the level above it stays.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kCards));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig"));
}

}  // namespace
