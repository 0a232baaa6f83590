// Per-unit case mapping and the case-insensitive compare the registry orders names by.
#include "platform/text/case_fold.h"

#include <gtest/gtest.h>

namespace zel::text {
namespace {

// Checks case mapping one 16-bit unit at a time, then the comparison and whole-string upcasing
// that follow the same mapping. Samples from several scripts come first, then a sweep over all
// 65536 units proves that the mapping is reversible. Characters whose upper case would not map
// back, such as U+0131, U+017F and U+03C2, must stay as they are, and so must half of a surrogate
// pair.
TEST(UpcaseUnit, MapsLettersOfEachScriptAndLeavesOneWayMappingsAlone) {
  const struct {
    char16_t in;
    char16_t upper;
  } cases[] = {
      {u'a', u'A'},         {u'z', u'Z'},         {u'A', u'A'},         {u'{', u'{'},         {u'_', u'_'},
      {u'\u00E9', u'\u00C9'}, {u'\u00F7', u'\u00F7'}, {u'\u00FF', u'\u0178'}, {u'\u00DF', u'\u00DF'},
      {u'\u0101', u'\u0100'}, {u'\u013A', u'\u0139'}, {u'\u017E', u'\u017D'}, {u'\u0131', u'\u0131'},
      {u'\u017F', u'\u017F'}, {u'\u01B0', u'\u01AF'}, {u'\u03AC', u'\u0386'}, {u'\u03B1', u'\u0391'},
      {u'\u03C2', u'\u03C2'}, {u'\u03C3', u'\u03A3'}, {u'\u0430', u'\u0410'}, {u'\u0451', u'\u0401'},
      {u'\u0491', u'\u0490'}, {u'\u0561', u'\u0531'}, {u'\u1EA1', u'\u1EA0'}, {u'\u1F00', u'\u1F08'},
      {u'\u2170', u'\u2160'}, {u'\u24D0', u'\u24B6'}, {u'\uFF41', u'\uFF21'}, {u'\u4E2D', u'\u4E2D'},
      {u'\xD83D', u'\xD83D'},
  };
  // Compared as int so that a failure prints numbers rather than characters.
  for (const auto& c : cases) EXPECT_EQ(int{UpcaseUnit(c.in)}, int{c.upper}) << std::hex << int{c.in};
}

TEST(CaseUnits, UpperAndLowerAreInverseOnEveryUnit) {
  int pairs = 0;
  // The counter is wider than a unit; a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // never end.
  for (unsigned v = 0; v <= 0xFFFF; ++v) {
    const auto c = static_cast<WCHAR>(v);
    const WCHAR upper = UpcaseUnit(c);
    if (upper != c) {
      ++pairs;
      // Mapping back to c means that no two lower-case units share an upper one, and the next
      // check means that upcasing twice changes nothing more.
      ASSERT_EQ(DowncaseUnit(upper), c) << std::hex << v;
      ASSERT_EQ(UpcaseUnit(upper), upper) << std::hex << v;
    }
    // The same rule from the other side: whatever has a lower case must be the upper case of it.
    const WCHAR lower = DowncaseUnit(c);
    if (lower != c) {
      ASSERT_EQ(UpcaseUnit(lower), c) << std::hex << v;
    }
  }
  EXPECT_EQ(pairs, 700);  // every pair of the table, found from the lower side
}

// Units are compared by value after upcasing, and a string that is a prefix of another sorts
// first, as "ab" does before "abc".
TEST(CompareNoCase, OrdersByUpperCasedUnits) {
  const struct {
    std::u16string_view a;
    std::u16string_view b;
    int sign;
  } cases[] = {
      {u"Software", u"SOFTWARE", 0},
      {u"", u"", 0},
      {u"a", u"B", -1},
      {u"ab", u"abc", -1},
      {u"abc", u"AB", 1},
      {u"_", u"a", 1},  // '_' sorts after the letters once they are upper-cased
      {u"\u0401\u043B\u043A\u0430", u"\u0451\u041B\u041A\u0410", 0},
      {u"\u0110i\u1EC7n", u"\u0111I\u1EC6N", 0},
      {u"\u03C2", u"\u03A3", 1},  // final sigma has no upper case of its own
  };
  for (const auto& c : cases) {
    const int r = CompareNoCase(c.a, c.b);
    // Only the sign of the result is relied on, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << testing::PrintToString(std::u16string(c.a));
    // Equality must agree with the ordering, or a name could be found by one and missed by the
    // other.
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.sign == 0);
  }
}

TEST(Upcase, UpcasesEveryUnitOfAString) {
  EXPECT_EQ(Upcase(u"Bluetooth \u00E9t\u00E9 \u03C9"), u"BLUETOOTH \u00C9T\u00C9 \u03A9");
}

}  // namespace
}  // namespace zel::text
