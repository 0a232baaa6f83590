// UTF-8 <-> UTF-16: well-formed text, each kind of ill-formed input, and round trips.
#include "platform/text/utf.h"

#include <gtest/gtest.h>

namespace zel::text {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string expected;
  // True when at least one replacement was made, however many there were.
  bool illFormed;
};

TEST(Utf8ToUtf16, DecodesAndReplacesEachMaximalIllFormedSubpart) {
  // One U+FFFD covers the longest run that could still have begun a valid sequence. E2 82 is a
  // good start for three bytes, so both share one. After E0 the byte 80 isn't allowed, so each of
  // the three bytes is replaced separately, and the same holds for ED A0 and F4 90. In C3 C3 A9
  // the second C3 isn't consumed with the first and goes on to decode as U+00E9.
  const DecodeCase cases[] = {
      {"empty", "", u"", false},
      {"ascii", "Veltrix", u"Veltrix", false},
      {"two bytes", "caf\xC3\xA9", u"caf\u00E9", false},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC", false},
      {"four bytes become a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00", false},
      {"highest scalar", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", false},
      {"embedded NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3), false},
      {"stray continuation", "\x80", u"\uFFFD", true},
      {"truncated at end", "ab\xE2\x82", u"ab\uFFFD", true},
      {"truncated before ascii", "\xE2\x82" "A", u"\uFFFD" "A", true},
      {"overlong two-byte lead", "\xC0\x80", u"\uFFFD\uFFFD", true},
      {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", true},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", true},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", true},
      {"never a lead", "\xF5" "a\xFF", u"\uFFFD" "a\uFFFD", true},
      {"four-byte cut short", "\xF0\x9F\x98", u"\uFFFD", true},
      {"good after bad", "\xC3\xC3\xA9", u"\uFFFD\u00E9", true},
  };
  for (const auto& c : cases) {
    // The flag starts as the opposite of the expected value, so the function must store both
    // outcomes, true and false, for the row to pass.
    bool illFormed = !c.illFormed;
    EXPECT_EQ(Utf8ToUtf16(c.bytes, &illFormed), c.expected) << c.name;
    EXPECT_EQ(illFormed, c.illFormed) << c.name;
  }
}

struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string expected;
  bool illFormed;
};

TEST(Utf16ToUtf8, EncodesAndReplacesUnpairedSurrogates) {
  // A high surrogate without its partner is replaced alone, and the next unit is looked at afresh.
  // With two highs and a low, the first high becomes EF BF BD and the second still forms a pair
  // with the low.
  const EncodeCase cases[] = {
      {"ascii", u"Key", "Key", false},
      {"latin", u"\u00E9", "\xC3\xA9", false},
      {"bmp", u"\u20AC", "\xE2\x82\xAC", false},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", false},
      {"lone high at end", u"a\xD83D", "a\xEF\xBF\xBD", true},
      {"lone low", u"\xDE00" "b", "\xEF\xBF\xBD" "b", true},
      {"high then non-low", u"\xD83D" "c", "\xEF\xBF\xBD" "c", true},
      {"two highs", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) {
    bool illFormed = !c.illFormed;
    EXPECT_EQ(Utf16ToUtf8(c.text, &illFormed), c.expected) << c.name;
    EXPECT_EQ(illFormed, c.illFormed) << c.name;
  }
}

TEST(Utf, EveryScalarValueRoundTrips) {
  // Below U+10000 each value is visited; above it the loop samples every 63rd, about 16,600 of the
  // 1,048,576 values.
  for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x10000 ? 1 : 0x3F)) {
    // Surrogates aren't scalar values; on their own they would be replaced and flagged, and the
    // round trip would fail.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string wide;
    if (cp < 0x10000) {
      wide.push_back(static_cast<char16_t>(cp));
    } else {
      // Splits the offset from U+10000 into two ten-bit halves. For U+1F600 the offset is F600:
      // the upper half is 3D, giving D83D, and the lower half is 200, giving DE00.
      wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    bool bad = true;
    const std::string utf8 = Utf16ToUtf8(wide, &bad);
    ASSERT_FALSE(bad) << std::hex << static_cast<unsigned>(cp);
    // The length is checked too, because a longer encoding of the same value would be ill-formed.
    // The limits are 7, 11 and 16 bits for one, two and three bytes.
    ASSERT_EQ(utf8.size(), cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(Utf8ToUtf16(utf8, &bad), wide) << std::hex << static_cast<unsigned>(cp);
    ASSERT_FALSE(bad) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(WideLength, CountsUnitsBeforeTheTerminator) {
  // A null pointer counts as an empty string and isn't read.
  EXPECT_EQ(WideLength(nullptr), 0u);
  EXPECT_EQ(WideLength(u""), 0u);
  EXPECT_EQ(WideLength(u"Software"), 8u);
}

}  // namespace
}  // namespace zel::text
