// Display names: the entities and character references of listed names decoded once.
#include "ftp/display_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  std::u16string raw;
  std::u16string display;
  UINT replaced;
};

TEST(DisplayName, DecodesEachReferenceOnce) {
  const NameCase cases[] = {
      {u"plain.txt", u"plain.txt", 0},
      {u"a&amp;b", u"a&b", 1},
      {u"&lt;tag&gt;", u"<tag>", 2},
      {u"&quot;q&quot; &apos;s&apos;", u"\"q\" 's'", 4},
      {u"&amp;lt;", u"&lt;", 1},  // an escaped ampersand is text, not the start of another escape
      {u"&amp;amp;", u"&amp;", 1},
      {u"&#x41;BC", u"ABC", 1},
      {u"&#x4142;", u"\u4142", 1},
      {u"&#065;", u"A", 1},
      {u"&#65;", u"A", 1},
      {u"end&#x41;", u"endA", 1},
      {u"&#xe9;t&#233;", u"\u00e9t\u00e9", 2},
      {u"&#x1F600;", u"\U0001F600", 1},
      {u"&#128512;", u"\U0001F600", 1},
      {u"&#x10FFFF;", u"\U0010FFFF", 1},
      {u"&#x41 &#x42;", u"&#x41 B", 1},  // a bad reference does not stop later ones
      {u"&#x110000;", u"&#x110000;", 0},
      {u"&#xD800;", u"&#xD800;", 0},
      {u"&#0;", u"&#0;", 0},
      {u"&#x9;", u"\t", 1},  // decoded; such a name is then refused as a path component
      {u"&#x1F;", u"&#x1F;", 0},  // no character an XML document may hold
      {u"&#x0000041;", u"&#x0000041;", 0},
      {u"&#00000065;", u"&#00000065;", 0},
      {u"&#X41;", u"&#X41;", 0},
      {u"&#x;", u"&#x;", 0},
      {u"&#;", u"&#;", 0},
      {u"&#x41", u"&#x41", 0},
      {u"&nbsp;", u"&nbsp;", 0},
      {u"a & b", u"a & b", 0},
      {u"&", u"&", 0},
      {u"", u"", 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.raw));
    WString display = u"stale";
    EXPECT_EQ(DecodeXmlName(c.raw, display), c.replaced);
    EXPECT_EQ(display, c.display);
  }
}

TEST(DisplayName, NumericReferenceReportsTheUnitsItConsumed) {
  WString out;
  EXPECT_EQ(DecodeNumericCharRef(u"&#x41;rest", out), 6u);
  EXPECT_EQ(DecodeNumericCharRef(u"&#1234567;", out), 0u);  // beyond U+10FFFF
  EXPECT_EQ(DecodeNumericCharRef(u"&#1114111;", out), 10u);
  EXPECT_EQ(DecodeNumericCharRef(u"x&#65;", out), 0u);
  EXPECT_EQ(out, u"A\U0010FFFF");
}

}  // namespace
