// MultiByteToWideChar / WideCharToMultiByte: round trips per code page, the size and error
// rules, replacement of ill-formed and unmappable text, and the ANSI code-page setting.
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "tests/platform/text/text_test_support.h"

namespace {

// Both calls as a test uses them: probe the size, then convert into a buffer of that size.
std::u16string ToWide(UINT cp, std::string_view bytes, DWORD flags = 0) {
  // The probe passes no buffer and a room of 0, so the call returns the number of units needed and
  // writes nothing. The length is given explicitly, so no terminator is counted. A return of 0
  // means the call refused the input, and an empty view lands there too, because a zero length is
  // an error.
  const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(n, u'\0');
  // A refused conversion skips the second call and comes back as an empty string, which is how
  // callers of this helper see failure. Otherwise the conversion must return the same count that
  // the probe promised.
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  }
  return out;
}

// Takes the same two steps in the other direction. defaultChar and used go to both calls, so after
// a success used holds what the second call reported. For CP_UTF8 both must stay null, since that
// code page refuses either one.
std::string ToBytes(UINT cp, std::u16string_view text, const char* defaultChar = nullptr, BOOL* used = nullptr,
                    DWORD flags = 0) {
  const int n =
      WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, used);
  std::string out(n, '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                                  used),
              n);
  }
  return out;
}

// A row must be reversible: bytes give text, and text gives back the same bytes without the
// default character. Text that a code page can't represent belongs in the replacement tests
// further down.
struct RoundTrip {
  UINT cp;
  std::string bytes;
  std::u16string text;
};

TEST(CodePage, ConvertsBothWaysInEachFamily) {
  const RoundTrip cases[] = {
      {1252, "\x80", u"\u20AC"},
      {1252, "caf\xE9", u"caf\u00E9"},
      {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // the bytes 1252 leaves undefined
      {1250, "\x8A\xB9", u"\u0160\u0105"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {1253, "\xE1\xC1", u"\u03B1\u0391"},
      {874, "\xA1", u"\u0E01"},
      {437, "\x82\x9C", u"\u00E9\u00A3"},
      {850, "\x90", u"\u00C9"},
      {866, "\x8F", u"\u041F"},
      {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
      {932, "\xB1\x5C", u"\uFF71\\"},  // half-width katakana is one byte; 0x5C stays a backslash
      {936, "\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
      {949, "\xC7\xD1", u"\uD55C"},
      {950, "\xA4\xA4", u"\u4E2D"},
      {28591, "\xFF", u"\u00FF"},
      {28595, "\xBF", u"\u041F"},
      {1258, "A\xE0", u"A\u00E0"},  // a base letter is not held back for a combining mark
      {20127, "plain", u"plain"},
      {CP_UTF8, "\xF0\x9F\x98\x80\xC3\xA9", u"\xD83D\xDE00\u00E9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.cp, c.bytes), c.text) << c.cp;
    // Starting from TRUE makes the check below meaningful: the call has to store FALSE itself, and
    // a flag it never touched would fail.
    BOOL used = TRUE;
    // The flag pointer is withheld for CP_UTF8, where passing one fails with
    // ERROR_INVALID_PARAMETER instead of converting.
    EXPECT_EQ(ToBytes(c.cp, c.text, nullptr, c.cp == CP_UTF8 ? nullptr : &used), c.bytes) << c.cp;
    if (c.cp != CP_UTF8) {
      EXPECT_FALSE(used) << c.cp;
    }
  }
}

TEST(CodePage, EveryByteOfASingleByteCodePageRoundTrips) {
  const UINT pages[] = {437,  737,  775,  850,  852,  857,   862,   866,   874,   1250,  1251,  1252,  1253,  1254,
                        1255, 1256, 1257, 1258, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599};
  for (UINT cp : pages) {
    ASSERT_TRUE(IsValidCodePage(cp)) << cp;
    // The counter is an int so that it can reach 256 and end the loop; an unsigned char would wrap
    // to 0 and run forever.
    for (int b = 0; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      // The strict flag turns a byte without a mapping into a failure, which ToWide returns as an
      // empty string and the size check catches. Without the flag, a replacement character could
      // hide the gap until the way back.
      const std::u16string wide = ToWide(cp, byte, MB_ERR_INVALID_CHARS);
      // ASSERT leaves the whole test at the first mismatch, so one wrong table doesn't print a
      // message for each of its 256 bytes.
      ASSERT_EQ(wide.size(), 1u) << cp << " byte " << b;
      ASSERT_EQ(ToBytes(cp, wide), byte) << cp << " byte " << b;
    }
  }
}

TEST(CodePage, MinusOneLengthConvertsAndCountsTheTerminator) {
  // A length of -1 means the source is read up to and including its NUL, so "ab" needs 3 units and
  // not 2.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  // The filler matters in the last slot: a NUL found there was written by the call and wasn't left
  // over from initialisation.
  WCHAR wide[3] = {u'x', u'x', u'x'};
  ASSERT_EQ(MultiByteToWideChar(1252, 0, "ab", -1, wide, 3), 3);
  // Both strings are built with an explicit length of 3, because a string built from the pointer
  // alone would stop before the NUL that is being checked.
  EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"ab\0", 3));

  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", -1, nullptr, 0, nullptr, nullptr), 3);
  char bytes[3] = {'x', 'x', 'x'};
  ASSERT_EQ(WideCharToMultiByte(1252, 0, u"ab", -1, bytes, 3, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("ab\0", 3));
}

TEST(CodePage, TooSmallDestinationFailsWithInsufficientBuffer) {
  WCHAR wide[2];
  SetLastError(0);
  // Three units don't fit in two, and the result is 0 rather than the count that would have
  // fitted, so a caller can't mistake a partial result for success.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  char bytes[3];
  // 7 is neither TRUE nor FALSE, so any store to the flag by a failing call would show.
  BOOL used = 7;
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, bytes, 2, nullptr, nullptr), 0);  // needs 3
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abcd", 4, bytes, 3, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(used, 7) << "left alone when the call fails";
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 3, bytes, 3, nullptr, &used), 3) << "an exact fit is enough";
  EXPECT_EQ(used, FALSE);
}

// The call is stored rather than its result, so that it runs inside ExpectRefusals, right after
// the last error is cleared.
struct Refusal {
  const char* name;
  std::function<int()> call;
  DWORD error;
};

// A refusal has two halves, a return of 0 and a specific error code. The last error is reset
// before each row, so a code left by the previous row can't satisfy the check.
void ExpectRefusals(const std::vector<Refusal>& cases) {
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST(CodePage, RefusesBadArgumentsWithInvalidParameter) {
  // These are static so that the lambdas can use them without a capture.
  static WCHAR wide[4];
  static char bytes[4];
  static BOOL used;
  constexpr DWORD kBad = ERROR_INVALID_PARAMETER;
  // Each row spoils one argument of a call that would otherwise succeed: three units of source and
  // room for four. The error can therefore be put down to that argument, and a lack of room plays
  // no part. UTF-8 refuses both a default character and a flag pointer, even though the text here
  // needs no replacement.
  ExpectRefusals({
      {"null source", [] { return MultiByteToWideChar(1252, 0, nullptr, 3, wide, 4); }, kBad},
      {"empty source", [] { return MultiByteToWideChar(1252, 0, "abc", 0, wide, 4); }, kBad},
      {"length below -1", [] { return MultiByteToWideChar(1252, 0, "abc", -2, wide, 4); }, kBad},
      {"negative room", [] { return MultiByteToWideChar(1252, 0, "abc", 3, wide, -1); }, kBad},
      {"room but no buffer", [] { return MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 4); }, kBad},
      {"unknown code page", [] { return MultiByteToWideChar(12345, 0, "abc", 3, wide, 4); }, kBad},
      {"UTF-16 is no byte code page", [] { return MultiByteToWideChar(1200, 0, "abc", 3, wide, 4); }, kBad},
      {"UTF-7 is not offered", [] { return MultiByteToWideChar(65000, 0, "abc", 3, wide, 4); }, kBad},
      {"wide null source", [] { return WideCharToMultiByte(1252, 0, nullptr, 3, bytes, 4, nullptr, nullptr); }, kBad},
      {"wide empty source", [] { return WideCharToMultiByte(1252, 0, u"abc", 0, bytes, 4, nullptr, nullptr); }, kBad},
      {"wide room but no buffer",
       [] { return WideCharToMultiByte(1252, 0, u"abc", 3, nullptr, 4, nullptr, nullptr); }, kBad},
      {"wide unknown code page", [] { return WideCharToMultiByte(1201, 0, u"abc", 3, bytes, 4, nullptr, nullptr); }, kBad},
      {"UTF-8 takes no default char", [] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, bytes, 4, "*", nullptr); }, kBad},
      {"UTF-8 reports no default use",
       [] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, bytes, 4, nullptr, &used); }, kBad},
  });
}

TEST(CodePage, FlagsOutsideWhatIsImplementedFailWithInvalidFlags) {
  static WCHAR wide[4];
  static char bytes[4];
  constexpr DWORD kFlags = ERROR_INVALID_FLAGS;
  // Unsupported flags have their own error code, distinct from the one for bad arguments. Which
  // flags are accepted depends on the code page: MB_PRECOMPOSED is refused for UTF-8 but accepted
  // for 1252 below, and WC_ERR_INVALID_CHARS is refused for 1252 but works for UTF-8.
  ExpectRefusals({
      {"composite", [] { return MultiByteToWideChar(1252, MB_COMPOSITE, "a", 1, wide, 4); }, kFlags},
      {"glyph chars", [] { return MultiByteToWideChar(437, MB_USEGLYPHCHARS, "a", 1, wide, 4); }, kFlags},
      {"precomposed with UTF-8", [] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); }, kFlags},
      {"composite check",
       [] { return WideCharToMultiByte(1252, WC_COMPOSITECHECK, u"a", 1, bytes, 4, nullptr, nullptr); }, kFlags},
      {"invalid chars outside UTF-8",
       [] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, bytes, 4, nullptr, nullptr); }, kFlags},
  });
  // The accepted combinations show that the refusals above concern particular flags and not just
  // any nonzero value.
  EXPECT_EQ(MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, "a", 1, wide, 4), 1);
  EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"a", 1, bytes, 4, nullptr, nullptr), 1);
}

struct IllFormedCase {
  const char* name;
  UINT cp;
  std::string bytes;
  std::u16string lenient;  // what comes out without MB_ERR_INVALID_CHARS
};

TEST(CodePage, IllFormedInputIsReplacedOrRefusedOnRequest) {
  // The replacement depends on the code page: U+FFFD for UTF-8, U+30FB for 932 and a question mark
  // for 936. How much input one replacement covers also varies. An undefined pair such as 85 40 is
  // consumed whole and gives one, while a lead byte before a space or a NUL is replaced alone and
  // the following character survives. C0 AF gives two, since C0 can't start a sequence and AF
  // can't stand alone.
  const IllFormedCase cases[] = {
      {"UTF-8 cut short", CP_UTF8, "a\xC3", u"a\uFFFD"},
      {"UTF-8 overlong", CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"lead byte at the end", 932, "a\x81", u"a\u30FB"},
      {"lead byte before a non-trail", 932, "\x81 b", u"\u30FB b"},
      {"lead byte before NUL", 932, std::string("\x81\0", 2), std::u16string(u"\u30FB\0", 2)},
      {"undefined pair", 932, "\x85\x40", u"\u30FB"},
      {"undefined single byte", 932, "\xA0", u"\u30FB"},
      {"gbk lead at end", 936, "\xC4", u"?"},
  };
  WCHAR wide[8];
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.cp, c.bytes), c.lenient) << c.name;
    SetLastError(0);
    // The same bytes must fail in strict mode although the buffer has room for 8 units, more than
    // any row produces, so the error can't come from the size.
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 8), 0)
        << c.name;
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.name;
  }
  // A single-byte code page defines every byte, so strict conversion never fails there.
  EXPECT_EQ(ToWide(1252, "\x81", MB_ERR_INVALID_CHARS), u"\u0081");
  // A 7-bit code page reads a high byte without its high bit, and never writes one.
  EXPECT_EQ(ToWide(20127, "\xE9"), u"i");
  // The two directions aren't symmetrical. Reading E9 drops the high bit and gives 0x69, the
  // letter i, but writing U+00E9 finds no 7-bit byte and falls back to the default character.
  EXPECT_EQ(ToBytes(20127, u"\u00E9"), "?");
}

TEST(CodePage, UnmappableCharactersBecomeTheDefaultChar) {
  // Every row holds at least one character its code page lacks. One such character takes one
  // default character, so a surrogate pair gives a single question mark and not two. Of "*#" just
  // the star is used, but in 932 the default 81 48 is a lead and trail byte, and both are written.
  // There U+0416 converts normally to 84 47 and U+00E9 is the one replaced.
  const struct {
    const char* name;
    UINT cp;
    std::u16string text;
    const char* defaultChar;
    std::string expected;
  } cases[] = {
      {"greek in 1252", 1252, u"a\u03A9b", nullptr, "a?b"},
      {"own default", 1252, u"\u03A9", "*", "*"},
      {"only the first char of the default", 1252, u"\u03A9", "*#", "*"},
      {"lone surrogate", 1252, u"\xD800", nullptr, "?"},
      {"a pair is one character", 1252, u"\xD83D\xDE00", nullptr, "?"},
      {"double-byte default", 932, u"\u0416\u00E9", "\x81\x48", "\x84\x47\x81\x48"},
      {"cyrillic keeps what 1251 has", 1251, u"\u0416\u00E9", nullptr, "\xC6?"},
  };
  for (const auto& c : cases) {
    // The flag starts FALSE so that TRUE must come from the call. One replaced character is enough
    // to set it, even when its neighbours convert, as in "a?b".
    BOOL used = FALSE;
    EXPECT_EQ(ToBytes(c.cp, c.text, c.defaultChar, &used), c.expected) << c.name;
    EXPECT_TRUE(used) << c.name;
  }
  EXPECT_EQ(ToBytes(1252, u"\u03A9", nullptr, nullptr), "?") << "no flag pointer is needed";
}

TEST(CodePage, UsedDefaultCharIsReportedOnTheSizeProbeToo) {
  BOOL used = FALSE;
  // No buffer is given, yet the flag is already set, so a caller can learn about the loss before
  // allocating. Counting therefore has to look up each character and can't stop at its size.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u03A9", 1, nullptr, 0, nullptr, &used), 1);
  EXPECT_TRUE(used);
}

TEST(CodePage, Utf8ReplacesLoneSurrogatesUnlessAskedToRefuse) {
  // EF BF BD is U+FFFD in UTF-8, so a lone surrogate of one unit grows to three bytes.
  EXPECT_EQ(ToBytes(CP_UTF8, u"a\xDC00"), "a\xEF\xBF\xBD");
  char bytes[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xDC00", 2, bytes, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // The strict flag objects to unpaired surrogates and not to surrogates as such: a proper pair is
  // one character and encodes to four bytes.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD83D\xDE00", 2, bytes, 8, nullptr, nullptr), 4);
}

TEST(CodePage, IsValidCodePageKnowsTheByteCodePagesAndUtf8) {
  // CP_ACP and CP_OEMCP are accepted by the conversions as aliases, but they don't name a code
  // page themselves and so count as invalid here.
  const struct {
    UINT cp;
    BOOL valid;
  } cases[] = {{1252, TRUE}, {932, TRUE}, {20127, TRUE}, {28599, TRUE}, {CP_UTF8, TRUE}, {CP_ACP, FALSE},
               {CP_OEMCP, FALSE}, {1200, FALSE}, {1201, FALSE}, {65000, FALSE}, {12345, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(IsValidCodePage(c.cp), c.valid) << c.cp;
}

TEST(CodePage, AnsiAliasesFollowTheSetting) {
  // The scope restores the previous setting on exit, which also undoes the direct SetAnsiCodePage
  // calls later in this test.
  AnsiCodePageScope scope(1251);
  EXPECT_EQ(GetACP(), 1251u);
  // The OEM code page isn't set separately; it follows the ANSI one, here 1251 to 866 and further
  // down 1252 to 437.
  EXPECT_EQ(GetOEMCP(), 866u);
  // CF in 1251 and 8F in 866 are the same letter, so the two bytes show which table each alias
  // reached.
  EXPECT_EQ(ToWide(CP_ACP, "\xCF"), u"\u041F");
  EXPECT_EQ(ToWide(CP_THREAD_ACP, "\xCF"), u"\u041F");
  EXPECT_EQ(ToWide(CP_OEMCP, "\x8F"), u"\u041F");
  zel::text::SetAnsiCodePage(12345);
  EXPECT_EQ(GetACP(), 1251u) << "a code page that is not offered leaves the setting alone";
  zel::text::SetAnsiCodePage(1252);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_EQ(ToWide(CP_ACP, "\x80"), u"\u20AC");
}

TEST(CodePage, ConvenienceConversionsUseTheAnsiCodePageAndNeverFail) {
  AnsiCodePageScope scope(1252);
  EXPECT_EQ(zel::text::AnsiToWide("\x80 caf\xE9"), u"\u20AC caf\u00E9");
  EXPECT_EQ(zel::text::WideToAnsi(u"\u20AC \u03A9"), "\x80 ?");
  // An explicit code page overrides the ANSI setting, which is still 1252 here.
  EXPECT_EQ(zel::text::AnsiToWide("\x93\xFA", 932), u"\u65E5");
  EXPECT_EQ(zel::text::WideToAnsi(u"\u65E5", 932), "\x93\xFA");
  EXPECT_EQ(zel::text::AnsiToWide("\xE2\x82\xAC", CP_UTF8), u"\u20AC");
  // An unknown code page yields an empty string with no other signal in the result, so a caller
  // can't tell it from empty input.
  EXPECT_EQ(zel::text::AnsiToWide("abc", 12345), u"");
  EXPECT_EQ(zel::text::WideToAnsi(u"abc", 12345), "");
  EXPECT_EQ(zel::text::AnsiToWide(""), u"");
}

TEST(CodePage, ThreadsBuildingAndUsingOneTableAgree) {
  // 1257 is used by no other test here, so its table is built while these threads race.
  std::vector<std::thread> threads;
  // One counter per thread, allocated before any thread starts. Each thread writes its own element
  // and the vector is never resized, so the counters need no lock.
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The index is captured by value because the loop changes t while the threads run.
    threads.emplace_back([t, &good] {
      // Each pass adds 1 when both directions match and 0 otherwise, so a full score is 200.
      for (int i = 0; i < 200; ++i)
        good[t] += zel::text::AnsiToWide("\xC0\xE0", 1257) == u"\u0104\u0105" &&
                   zel::text::WideToAnsi(u"\u0104\u0105", 1257) == "\xC0\xE0";
    });
  }
  // The counters may be read once every thread has been joined; reading earlier would race with
  // the additions.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(good[t], 200) << t;
}

}  // namespace
