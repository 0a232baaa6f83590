// Names made safe as key names, and cuts that keep whole characters.
#include "config/safe_key_name.h"

#include <gtest/gtest.h>

namespace {

using namespace zel::config;

// Checks pure string helpers without a registry: one tests a name, one replaces what that test
// refuses, and one shortens text by UTF-16 units.
TEST(SafeKeyName, RefusesSeparatorsQuotesControlsAndEmptiness) {
  EXPECT_TRUE(IsSafeKeyName(u"Phone Dial-up(2)"));
  EXPECT_TRUE(IsSafeKeyName(u"T\u00e9l\u00e9phone"));
  for (const char16_t* unsafe : {u"", u"a\\b", u"a/b", u"a\"b", u"a\tb", u"a\x7f"}) EXPECT_FALSE(IsSafeKeyName(unsafe));
  // Quotes, backslash, slash and newline each become one underscore; the colon stays.
  EXPECT_EQ(MakeSafeKeyName(u"\"C:\\x\"/y\n"), u"_C:_x__y_");
  EXPECT_TRUE(IsSafeKeyName(MakeSafeKeyName(u"a\\b")));
}

TEST(SafeKeyName, CutsKeepSurrogatePairsWhole) {
  EXPECT_EQ(CutWholeCharacters(u"abc", 5), u"abc");
  EXPECT_EQ(CutWholeCharacters(u"abcdef", 3), u"abc");
  // The pair takes units two and three, so a limit of 2 drops it entirely.
  EXPECT_EQ(CutWholeCharacters(u"a\U0001F4F1b", 2), u"a");
  EXPECT_EQ(CutWholeCharacters(u"a\U0001F4F1b", 3), u"a\U0001F4F1");
  EXPECT_EQ(CutWholeCharacters(u"abc", 0), u"");
}

}  // namespace
