// The character-set table and the layer's own UTF-8 codec.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pim/charset_table.h"
#include "pim/utf8_codec.h"

namespace {

// Pins the lookups between character-set names and code pages, and a UTF-8 encoder and decoder
// that write into fixed buffers. The lookups are not inverses: the name ISO-8859-1 gives 1252,
// while 1252 gives US-ASCII. Both conversions run over one shared table of round trips before bad
// input and small buffers are tried. The encoder's count includes the terminator, the decoder's
// does not.
TEST(CharsetTable, NamesToCodePagesFirstRowWins) {
  const std::pair<const char*, UINT> cases[] = {
      {"UTF-8", 65001},       {"utf-8", 65001},  {"Shift_JIS", 932}, {"SJIS", 932},       {"ISO-8859-1", 1252},
      {"iso-8859-2", 28592},  {"KOI8-R", 20866}, {"windows-1251", 1251}, {"EUC-JP", 51932}, {"ISO-2022-JP", 50220},
      {"UNKNOWN-SET", 0},     {"", 0},
  };
  for (const auto& [name, codePage] : cases) EXPECT_EQ(CharsetToCodePage(name), codePage) << name;
  EXPECT_EQ(CharsetToCodePage(nullptr), 0u);
}

TEST(CharsetTable, CodePagesToNamesFirstRowWins) {
  const std::pair<UINT, const char*> cases[] = {
      {1252, "US-ASCII"}, {932, "SHIFT-JIS"}, {949, "KS_C_5601"}, {51932, "X-EUC"},
      {28591, "ISO-8859-1"}, {50222, "ISO-2022-JP"}, {65001, "UTF-8"},
  };
  for (const auto& [codePage, name] : cases) EXPECT_STREQ(CodePageToCharset(codePage), name) << codePage;
  // A code page without a row gives null, whereas an unknown name gives 0.
  EXPECT_EQ(CodePageToCharset(437), nullptr);
  // The row count is pinned, so adding or removing a row means changing this number too.
  EXPECT_EQ(CHARSET_TABLE_ROWS, 48u);
}

struct Utf8Case {
  std::u16string wide;
  std::string utf8;
};

// As an example, U+00E9 splits into its top bits 3 and low six bits 0x29, giving 0xC0 + 3 and 0x80
// + 0x29, or C3 A9.
const Utf8Case kRoundTrips[] = {
    {u"A", "A"},
    {u"\u00e9", "\xC3\xA9"},
    {u"\u0e01", "\xE0\xB8\x81"},
    {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair both ways
    {u"a\u00e9\U00010348z", "a\xC3\xA9\xF0\x90\x8D\x88z"},
    {u"", ""},
};

TEST(Utf8Codec, EncodesWholeCharactersWithSurrogatePairs) {
  for (const Utf8Case& c : kRoundTrips) {
    char out[32];
    const int n = WideCharToUTF8(c.wide.c_str(), -1, out, sizeof(out));
    EXPECT_EQ(n, static_cast<int>(c.utf8.size()) + 1);
    EXPECT_EQ(std::string(out), c.utf8);
  }
}

TEST(Utf8Codec, DecodesFourByteSequencesIntoSurrogatePairs) {
  for (const Utf8Case& c : kRoundTrips) {
    WCHAR out[32];
    const int n = UTF8ToWideChar(c.utf8.c_str(), -1, out, 32);
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.wide);
  }
}

TEST(Utf8Codec, EncoderFailsOnAnUnpairedSurrogateAndKeepsRoomForTheTerminator) {
  char out[8];
  const WCHAR lone[] = {u'a', 0xD800, u'b', 0};
  // An unpaired surrogate fails the whole call: the "a" before it is not kept either, and the
  // buffer holds an empty string.
  EXPECT_EQ(WideCharToUTF8(lone, -1, out, sizeof(out)), 0);
  EXPECT_STREQ(out, "");
  char small[4];
  // One byte for "a", two for the first é and one for the terminator fill the buffer. The second é
  // is left out whole, and the cut is no failure.
  EXPECT_EQ(WideCharToUTF8(u"a\u00e9\u00e9", -1, small, sizeof(small)), 4);  // "a" and one two-byte char
  EXPECT_STREQ(small, "a\xC3\xA9");
  EXPECT_EQ(WideCharToUTF8(u"a", -1, nullptr, 4), 0);
  EXPECT_EQ(WideCharToUTF8(u"a", 1, out, 0), 0);
}

TEST(Utf8Codec, DecoderDropsStrayBrokenAndCutSequences) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  };
  // A broken sequence costs its own bytes and not the character after it: C3 is dropped but "A"
  // stays. The literals are split because a hex escape would otherwise take the following "a" or
  // "A" as another digit.
  const Case cases[] = {
      {"\x80" "a", u"a"},
      {"\xC3" "A", u"A"},
      {"ab\xE0\xB8", u"ab"},
      {"\xF0\x9F\x98", u""},
      {"\xFF" "z", u"z"},
  };
  for (const Case& c : cases) {
    WCHAR out[16];
    const int n = UTF8ToWideChar(c.utf8.data(), static_cast<int>(c.utf8.size()), out, 16);
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.wide);
  }
  WCHAR one[1];
  EXPECT_EQ(UTF8ToWideChar("\xF0\x9F\x98\x80", -1, one, 1), 0);  // half a pair is never written
}

TEST(Utf8Codec, RecognisesWellFormedNonAsciiText) {
  // Pure ASCII is valid UTF-8 but answers false, as the question is about non-ASCII text. ED A0 80
  // would encode a surrogate and C0 AF is an overlong "/", so both are refused despite their
  // plausible bit patterns.
  const std::pair<std::string, bool> cases[] = {
      {"Zo\xC3\xAB", true}, {"plain", false}, {"Fran\xE7ois", false}, {"\xED\xA0\x80", false}, {"\xC0\xAF", false},
      {"\xF0\x9F\x98\x80", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsNonAsciiUtf8(text.data(), text.size()), expected) << text;
}

}  // namespace
