// GetLocaleInfoW: the user locale's thousands separator and ANSI code page follow the nation;
// the size rules and the refused locales and types.
#include "platform/system/locale_info.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Sets the user's nation and reads the locale values derived from it through GetLocaleInfoW, then
// checks the size rules and refusals. The nation is global, so TearDown puts back 244, the value
// other tests start from.
class LocaleInfoTest : public ::testing::Test {
 protected:
  void TearDown() override { zel::system::SetUserNation(244); }
  // The returned count includes the terminating NUL, so the text is n - 1 units long. A failure
  // returns 0 and becomes an empty string, which no row expects.
  static std::u16string Info(LCTYPE type) {
    WCHAR text[16] = {};
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16);
    return n > 0 ? std::u16string(text, static_cast<size_t>(n - 1)) : u"";
  }
};

TEST_F(LocaleInfoTest, NumbersAndCodePagesFollowTheUsersNation) {
  struct Case {
    GEOID nation;
    std::u16string thousands;
    std::u16string codePage;
    std::u16string country;
  };
  for (const Case& c :
       {Case{244, u",", u"1252", u"1"}, Case{94, u".", u"1252", u"49"}, Case{84, u"\u00A0", u"1252", u"33"},
        Case{122, u",", u"932", u"81"}, Case{45, u",", u"936", u"86"}}) {
    ASSERT_TRUE(zel::system::SetUserNation(c.nation));
    EXPECT_EQ(Info(LOCALE_STHOUSAND), c.thousands) << c.nation;
    EXPECT_EQ(Info(LOCALE_IDEFAULTANSICODEPAGE), c.codePage) << c.nation;
    EXPECT_EQ(Info(LOCALE_ICOUNTRY), c.country) << c.nation;
  }
}

TEST_F(LocaleInfoTest, SizeRulesAndRefusals) {
  // A null buffer of size 0 asks for the room needed: four digits of "1252" plus the NUL.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), 5);
  WCHAR small[2] = {};
  // Two units cannot hold those five, so the call fails instead of cutting the text.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The type is valid and worked above, so the locale is what gets refused here.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_STHOUSAND, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x1234, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

}  // namespace
