// FormatW / FormatA against outputs the original platform gives, as tables of cases.
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>

#include "tests/platform/text/text_test_support.h"

namespace zel::text {
namespace {

// Typed nulls, so that a null argument has the character width its conversion expects: the wide
// one for %s in FormatW, the narrow one for %S.
const WCHAR* const kNullWide = nullptr;
const char* const kNullNarrow = nullptr;

// Rows take different numbers and types of arguments, so each one wraps its whole call in a
// callable with a common signature. The formatting runs inside Check, while the code-page scope of
// the test is still alive.
struct WideCase {
  const char* name;
  std::u16string expected;
  std::function<std::u16string()> format;
};

struct NarrowCase {
  const char* name;
  std::string expected;
  std::function<std::string()> format;
};

// The two overloads are told apart by the table itself: u"" literals and lambdas returning wide
// strings fit WideCase, plain literals fit NarrowCase.
void Check(const std::vector<WideCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected) << c.name;
}

void Check(const std::vector<NarrowCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected) << c.name;
}

// In a wide format %s, %ls and %ws take wide strings, while %S and %hs take narrow ones. Widths
// and precisions count UTF-16 units after conversion, so byte 80, which becomes U+20AC, is padded
// by two blanks under %3S. A null string prints as "(null)" and is cut by a precision like any
// other text. An unknown conversion, or a directive the format ends in, is copied out as it
// stands.
TEST(FormatW, MatchesTheOriginalOutputs) {
  // The narrow arguments below are converted through the ANSI code page, so it is pinned to 1252,
  // where byte 80 is U+20AC.
  AnsiCodePageScope acp(1252);
  // Size prefixes cut the value before printing: 70000 under %hd leaves 70000 - 65536 = 4464, and
  // 300 under %hhd leaves 44. Sign and prefix count towards the width, so %06d of -42 has three
  // zeros and %#06x of 255 has two. A precision switches zero padding off. With precision 0 the
  // value 0 prints no digits, but %#.0o still gives one 0. In %#.3o the zero that pads 10 to 010
  // already serves as the octal prefix, so no second one is added.
  Check({
      {"two wide strings", u"Software\\Veltrix", [] { return FormatW(u"%s\\%s", u"Software", u"Veltrix"); }},
      {"precision pads digits", u"0007", [] { return FormatW(u"%4.4d", 7); }},
      {"precision never cuts digits", u"12345", [] { return FormatW(u"%4.4d", 12345); }},
      {"zero-padded hex", u"0a", [] { return FormatW(u"%02x", 10); }},
      {"I64 hex", u"1122334455667788", [] { return FormatW(u"%I64x", 0x1122334455667788ull); }},
      {"zero-padded I64 hex", u"000000a1b2c3", [] { return FormatW(u"%012I64x", 0xa1b2c3ull); }},
      {"%S is narrow", u"narrow", [] { return FormatW(u"%S", "narrow"); }},
      {"space flag", u" 5", [] { return FormatW(u"% d", 5); }},
      {"left-justified string", u"ab   |", [] { return FormatW(u"%-5s|", u"ab"); }},
      {"upper hex zero-padded", u"0000BEEF", [] { return FormatW(u"%08X", 0xbeef); }},
      {"negative with width", u"  -42", [] { return FormatW(u"%5d", -42); }},
      {"negative left-justified", u"-42   |", [] { return FormatW(u"%-6d|", -42); }},
      {"negative zero-padded", u"-00042", [] { return FormatW(u"%06d", -42); }},
      {"negative with precision", u"-007", [] { return FormatW(u"%.3d", -7); }},
      {"plus flag", u"+42", [] { return FormatW(u"%+d", 42); }},
      {"plus beats space", u"+1", [] { return FormatW(u"%+ d", 1); }},
      {"string precision", u"abc", [] { return FormatW(u"%.3s", u"abcdef"); }},
      {"percent", u"100%", [] { return FormatW(u"100%%"); }},
      {"%ls, %ws and %hs", u"w-w-n", [] { return FormatW(u"%ls-%ws-%hs", u"w", u"w", "n"); }},
      {"characters", u"Z n w n", [] { return FormatW(u"%c %C %lc %hc", u'Z', 'n', u'w', 'n'); }},
      {"null wide string", u"(null)", [] { return FormatW(u"%s", kNullWide); }},
      {"null narrow string", u"(null)", [] { return FormatW(u"%S", kNullNarrow); }},
      {"null string with precision", u"(nu", [] { return FormatW(u"%.3s", kNullWide); }},
      {"pointer", u"0000000000001234", [] { return FormatW(u"%p", reinterpret_cast<void*>(0x1234)); }},
      {"pointer with width", u"  00000000DEADBEEF", [] { return FormatW(u"%18p", reinterpret_cast<void*>(0xDEADBEEF)); }},
      {"largest unsigned", u"4294967295", [] { return FormatW(u"%u", 0xFFFFFFFFu); }},
      {"smallest int", u"-2147483648", [] { return FormatW(u"%d", INT_MIN); }},
      {"l is 32 bits", u"4294967295 -1", [] { return FormatW(u"%lu %ld", DWORD{0xFFFFFFFF}, LONG{-1}); }},
      {"ll and I64", u"-9223372036854775808 18446744073709551615",
       [] { return FormatW(u"%lld %I64u", LLONG_MIN, ULLONG_MAX); }},
      {"I, z and I32", u"5 6 7", [] { return FormatW(u"%Iu %zu %I32d", size_t{5}, size_t{6}, 7); }},
      {"h narrows", u"4464 65535", [] { return FormatW(u"%hd %hu", 70000, -1); }},
      {"hh narrows", u"44 ff", [] { return FormatW(u"%hhd %hhx", 300, 0x1ff); }},
      {"octal", u"10 010 0", [] { return FormatW(u"%o %#o %#o", 8, 8, 0); }},
      {"alternate octal", u"010 0   010", [] { return FormatW(u"%#.3o %#.0o %#5o", 8, 0, 8); }},
      {"alternate hex", u"0xff 0XFF 0", [] { return FormatW(u"%#x %#X %#x", 255, 255, 0); }},
      {"alternate hex zero-padded", u"0x00ff", [] { return FormatW(u"%#06x", 255); }},
      {"star width", u"   42", [] { return FormatW(u"%*d", 5, 42); }},
      {"negative star width left-justifies", u"7   |", [] { return FormatW(u"%*d|", -4, 7); }},
      {"star precision", u"ab", [] { return FormatW(u"%.*s", 2, u"abc"); }},
      {"negative star precision is none", u"abc", [] { return FormatW(u"%.*s", -1, u"abc"); }},
      {"zero precision prints no zero", u"||     |", [] { return FormatW(u"|%.0d|%5.0d|", 0, 0); }},
      {"precision disables zero padding", u"  007", [] { return FormatW(u"%05.3d", 7); }},
      {"minus beats zero", u"3    |", [] { return FormatW(u"%-05d|", 3); }},
      {"plus ignored for unsigned", u"    3", [] { return FormatW(u"%+5u", 3u); }},
      {"strings zero-pad as the CRT does", u"000ab", [] { return FormatW(u"%05s", u"ab"); }},
      {"exponent", u"1.234500e+03 1.2E+04", [] { return FormatW(u"%e %.1E", 1234.5, 12345.0); }},
      {"fixed", u"3.141590 3.14 0000003.14 -1.500  ",
       [] { return FormatW(u"%f %.2f %010.2f %-8.3f", 3.14159, 3.14159, 3.14159, -1.5); }},
      {"general", u"0.0001 1e-05 1E+20 100000", [] { return FormatW(u"%g %g %G %g", 0.0001, 1e-5, 1e20, 1e5); }},
      {"L is double", u"2.50", [] { return FormatW(u"%.2Lf", 2.5); }},
      {"signed floats", u"+1.0 -0.5  2.0", [] { return FormatW(u"%+.1f %.1f % .1f", 1.0, -0.5, 2.0); }},
      {"narrow argument through the ANSI code page", u"\u20AC caf\u00E9", [] { return FormatW(u"%S", "\x80 caf\xE9"); }},
      {"narrow character through the ANSI code page", u"\u20AC", [] { return FormatW(u"%C", '\x80'); }},
      {"narrow argument precision counts wide units", u"ab", [] { return FormatW(u"%.2S", "abc"); }},
      {"width counts wide units", u"  \u20AC", [] { return FormatW(u"%3S", "\x80"); }},
      {"NUL character is written", std::u16string(u"a\0b", 3), [] { return FormatW(u"a%cb", 0); }},
      {"unknown conversion copied as written", u"%y %-5k", [] { return FormatW(u"%y %-5k"); }},
      {"%n writes nothing", u"%n", [] { return FormatW(u"%n"); }},
      {"format ending in a directive", u"abc%-5", [] { return FormatW(u"abc%-5"); }},
      {"null format", u"", [] { return FormatW(nullptr); }},
  });
}

// The string conversions mirror those of FormatW: %s takes the width of the format itself, here
// narrow, and %S takes the other one. %ls and %hs name the width outright and mean the same in
// both functions.
TEST(FormatA, MatchesTheOriginalOutputs) {
  // Wide arguments pass through 1252 on their way out, so U+20AC becomes byte 80 and U+03A9, which
  // 1252 lacks, becomes a question mark.
  AnsiCodePageScope acp(1252);
  Check({
      {"two strings", "Software\\Veltrix", [] { return FormatA("%s\\%s", "Software", "Veltrix"); }},
      {"precision pads digits", "0007", [] { return FormatA("%4.4d", 7); }},
      {"precision never cuts digits", "12345", [] { return FormatA("%4.4d", 12345); }},
      {"zero-padded hex", "0a", [] { return FormatA("%02x", 10); }},
      {"I64 hex", "1122334455667788", [] { return FormatA("%I64x", 0x1122334455667788ull); }},
      {"zero-padded I64 hex", "000000a1b2c3", [] { return FormatA("%012I64x", 0xa1b2c3ull); }},
      {"%ls is wide", "wide", [] { return FormatA("%ls", u"wide"); }},
      {"%S is wide", "wide", [] { return FormatA("%S", u"wide"); }},
      {"%hs is narrow", "narrow", [] { return FormatA("%hs", "narrow"); }},
      {"space flag", " 5", [] { return FormatA("% d", 5); }},
      {"left-justified string", "ab   |", [] { return FormatA("%-5s|", "ab"); }},
      {"upper hex zero-padded", "0000BEEF", [] { return FormatA("%08X", 0xbeef); }},
      {"negative with width", "  -42", [] { return FormatA("%5d", -42); }},
      {"string precision", "abc", [] { return FormatA("%.3s", "abcdef"); }},
      {"percent", "100%", [] { return FormatA("100%%"); }},
      {"characters", "n w", [] { return FormatA("%c %C", 'n', u'w'); }},
      {"null strings", "(null) (null)", [] { return FormatA("%s %ls", kNullNarrow, kNullWide); }},
      {"pointer", "00000000000000FF", [] { return FormatA("%p", reinterpret_cast<void*>(0xFF)); }},
      {"wide argument through the ANSI code page", "\x80 caf\xE9", [] { return FormatA("%ls", u"\u20AC caf\u00E9"); }},
      {"unmappable wide character", "a?b", [] { return FormatA("%ls", u"a\u03A9b"); }},
      {"wide character through the ANSI code page", "\x80", [] { return FormatA("%lc", u'\u20AC'); }},
      {"wide argument precision counts bytes", "abc", [] { return FormatA("%.3ls", u"abcdef"); }},
  });
}

TEST(FormatA, PrecisionNeverSplitsADoubleByteCharacter) {
  AnsiCodePageScope acp(932);
  // In 932 each of these kana takes two bytes. A precision of 3 holds the letter and one kana, 1 +
  // 2 bytes. A precision of 2 would leave a single byte for the kana, so it is dropped whole and
  // the output is shorter than the precision allows. A lead byte left alone would swallow whatever
  // follows it.
  EXPECT_EQ(FormatA("%.3ls", u"a\u3042\u3044"), "a\x82\xA0");
  EXPECT_EQ(FormatA("%.2ls", u"a\u3042\u3044"), "a");
  EXPECT_EQ(FormatA("%lc", u'\u3042'), "\x82\xA0");
}

TEST(FormatW, PrecisionNeverSplitsASurrogatePair) {
  // With UTF-8 as the ANSI code page, a narrow argument can decode to a surrogate pair.
  AnsiCodePageScope acp(CP_UTF8);
  // The four bytes become two UTF-16 units, so a precision of 1 has no room for the character and
  // nothing comes before the bar.
  EXPECT_EQ(FormatW(u"%.1S|", "\xF0\x9F\x98\x80"), u"|");
  EXPECT_EQ(FormatW(u"%.2S|", "\xF0\x9F\x98\x80"), u"\xD83D\xDE00|");
}

TEST(FormatW, PrecisionBoundsTheReadOfAnUnterminatedBuffer) {
  // The precision has to limit the search for the terminator as well as the output. Measuring the
  // string first and cutting afterwards would read past the end of these arrays.
  const WCHAR wide[3] = {u'a', u'b', u'c'};  // no terminator
  const char narrow[3] = {'x', 'y', 'z'};
  EXPECT_EQ(FormatW(u"%.3s", wide), u"abc");
  EXPECT_EQ(FormatA("%.3s", narrow), "xyz");
}

TEST(FormatW, HugeWidthIsBounded) {
  // The width in the format doesn't fit in 32 bits, so it must be capped while its digits are
  // read. The result is limited to 1 << 20, or 1048576 characters.
  EXPECT_EQ(FormatW(u"%99999999999d", 1).size(), size_t{1} << 20);
  // A negative star width means left-justify by its magnitude, but the magnitude of INT_MIN
  // doesn't fit in an int. The same cap applies.
  EXPECT_EQ(FormatA("%*d", INT_MIN, 1).size(), size_t{1} << 20);
}

// Stands in for a caller that has its own variable arguments. The result is held in a local so
// that va_end can run before the return, after the list has been read.
std::u16string ViaList(const WCHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::u16string out = VFormatW(fmt, args);
  va_end(args);
  return out;
}

std::string ViaList(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = VFormatA(fmt, args);
  va_end(args);
  return out;
}

TEST(VFormat, TakesTheArgumentsOfTheCaller) {
  // A pointer followed by a 32-bit value checks that the arguments are taken from the caller's
  // list in order and by their own types.
  EXPECT_EQ(ViaList(u"%s=%lu", u"Count", DWORD{3}), u"Count=3");
  EXPECT_EQ(ViaList("%s=%lu", "Count", DWORD{3}), "Count=3");
}

}  // namespace
}  // namespace zel::text
