// The bounded format calls: what each writes and returns when the text fits, fits exactly,
// or does not fit, and how each refuses bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/win_error.h"
#include "platform/text/format.h"

namespace {

// A buffer whose unused tail is marked, to see exactly what a call wrote.
template <class CharT, size_t N>
struct Marked {
  // The array has no spare unit for a NUL, and the cch that a test passes may be smaller than N.
  CharT units[N];
  Marked() { std::fill(units, units + N, static_cast<CharT>('#')); }
  // Stops at the first NUL; when a call wrote none, the marks come back as part of the text and
  // the comparison fails.
  std::basic_string<CharT> Text() const { return {units, std::find(units, units + N, CharT{0})}; }
};

TEST(SwprintfS, WritesTheTextOrEmptiesTheBuffer) {
  Marked<WCHAR, 8> buf;
  // The result counts the units written without the NUL.
  EXPECT_EQ(swprintf_s(buf.units, 8, u"%d-%s", 12, u"ab"), 5);
  EXPECT_EQ(buf.Text(), u"12-ab");
  EXPECT_EQ(swprintf_s(buf.units, 6, u"%s", u"abcde"), 5) << "text and NUL fill the buffer exactly";
  // Five units need room for six. This call does not cut the text: it empties the buffer and
  // reports ERANGE, whereas bad arguments give EINVAL.
  EXPECT_EQ(swprintf_s(buf.units, 5, u"%s", u"abcde"), -1);
  EXPECT_EQ(buf.Text(), u"");
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(swprintf_s(nullptr, 5, u"x"), -1);
  EXPECT_EQ(swprintf_s(buf.units, 0, u"x"), -1);
  EXPECT_EQ(errno, EINVAL);
  // The failed call above left a NUL here, so a mark is put back to prove that the next call
  // writes its own.
  buf.units[0] = u'#';
  EXPECT_EQ(swprintf_s(buf.units, 8, nullptr), -1);
  EXPECT_EQ(buf.units[0], u'\0');
}

// One row for both the wide and the narrow function: cch is the buffer size passed, count the most
// characters wanted, and stored the text left behind.
struct CountedCase {
  const char* name;
  size_t cch;
  // _TRUNCATE means as much as fits, so a cut is then expected and does not empty the buffer.
  size_t count;
  const char* text;
  int result;
  const char* stored;
};

// The limit that is hit decides the outcome. With cch 8 and count 3, "abcdefg" is cut to "abc";
// with cch 4 and count 10, the buffer runs out before the count, so it is emptied. Both return -1,
// so only the stored text tells them apart.
const CountedCase kCountedCases[] = {
    {"truncate, fits", 8, _TRUNCATE, "abc", 3, "abc"},
    {"truncate, exact fit", 4, _TRUNCATE, "abc", 3, "abc"},
    {"truncate, cut to the buffer", 4, _TRUNCATE, "abcdefg", -1, "abc"},
    {"count below the buffer cuts", 8, 3, "abcdefg", -1, "abc"},
    {"count below the buffer, text shorter", 8, 3, "ab", 2, "ab"},
    {"count equal to the text", 8, 3, "abc", 3, "abc"},
    {"count at the buffer, fits", 4, 4, "abc", 3, "abc"},
    {"count past the buffer, overflows", 4, 10, "abcdefg", -1, ""},
};

TEST(SnwprintfS, FollowsCountAndTruncateRules) {
  for (const auto& c : kCountedCases) {
    Marked<WCHAR, 16> buf;
    // The row's text is plain ASCII, so copying each char to one unit widens it correctly.
    const std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(_snwprintf_s(buf.units, c.cch, c.count, u"%s", text.c_str()), c.result) << c.name;
    const std::string stored(c.stored);
    EXPECT_EQ(buf.Text(), std::u16string(stored.begin(), stored.end())) << c.name;
  }
}

TEST(SnprintfS, FollowsCountAndTruncateRules) {
  for (const auto& c : kCountedCases) {
    Marked<char, 16> buf;
    EXPECT_EQ(_snprintf_s(buf.units, c.cch, c.count, "%s", c.text), c.result) << c.name;
    EXPECT_EQ(buf.Text(), c.stored) << c.name;
  }
}

TEST(SnprintfS, RefusesNullBufferAndFormat) {
  char buf[4] = "ab";
  EXPECT_EQ(_snprintf_s(nullptr, 4, _TRUNCATE, "x"), -1);
  EXPECT_EQ(_snprintf_s(buf, 0, _TRUNCATE, "x"), -1);
  EXPECT_EQ(std::string(buf), "ab") << "no room means nothing written";
  // Here there is room, so a null format also empties the buffer, unlike the zero-sized call
  // above.
  EXPECT_EQ(_snprintf_s(buf, 4, _TRUNCATE, nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(buf[0], '\0');
  WCHAR wide[4] = u"ab";
  EXPECT_EQ(_snwprintf_s(wide, 4, _TRUNCATE, nullptr), -1);
  EXPECT_EQ(wide[0], u'\0');
}

TEST(WsprintfW, CutsAt1023UnitsAndANul) {
  // wsprintfW takes no size and may write 1024 units, so the buffer must be at least that long;
  // the extra units show where writing stopped.
  std::u16string buf(1100, u'#');
  const std::u16string longText(2000, u'x');
  EXPECT_EQ(wsprintfW(buf.data(), u"%s", longText.c_str()), 1023);
  // Units 0 to 1022 are text and 1023 is the NUL, which makes the 1024 units of the limit.
  EXPECT_EQ(buf[1022], u'x');
  EXPECT_EQ(buf[1023], u'\0');
  EXPECT_EQ(buf[1024], u'#') << "nothing past the limit";
  EXPECT_EQ(wsprintfW(buf.data(), u"%s=%lu", u"Count", DWORD{3}), 7);
  EXPECT_EQ(std::u16string(buf.c_str()), u"Count=3");
  EXPECT_EQ(wsprintfW(nullptr, u"x"), 0);
}

TEST(StringCchPrintf, TruncatesWithInsufficientBuffer) {
  WCHAR wide[4];
  EXPECT_EQ(StringCchPrintfW(wide, 4, u"%d", 123), S_OK);
  EXPECT_EQ(std::u16string(wide), u"123");
  // Unlike swprintf_s, this keeps what fits: three digits and a NUL, together with a failure code.
  EXPECT_EQ(StringCchPrintfW(wide, 4, u"%d", 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(wide), u"123");
  EXPECT_EQ(STRSAFE_E_INSUFFICIENT_BUFFER, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));

  char narrow[4];
  EXPECT_EQ(StringCchPrintfA(narrow, 4, "%s", "ab"), S_OK);
  EXPECT_EQ(std::string(narrow), "ab");
  EXPECT_EQ(StringCchPrintfA(narrow, 4, "%s", "abcdef"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(narrow), "abc");
}

TEST(StringCchPrintf, RefusesBadArgumentsAndEmptiesTheDestination) {
  WCHAR wide[4] = u"ab";
  EXPECT_EQ(StringCchPrintfW(wide, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(wide[0], u'a') << "a zero-sized destination is not touched";
  // The size is refused for being over the limit, but as it is not zero the first unit is still
  // cleared.
  EXPECT_EQ(StringCchPrintfW(wide, STRSAFE_MAX_CCH + 1, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(wide[0], u'\0');
  // Restored so that the NUL checked next must come from the null-format call.
  wide[0] = u'a';
  EXPECT_EQ(StringCchPrintfW(wide, 4, nullptr), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(wide[0], u'\0');
  EXPECT_EQ(StringCchPrintfW(nullptr, 4, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchPrintfA(nullptr, 4, "x"), STRSAFE_E_INVALID_PARAMETER);
}

}  // namespace
