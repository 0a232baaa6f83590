// The C-string helpers: compares, bounded copies, integer reading and case mapping.
#include "platform/text/wide_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not on its
// size.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Wcsicmp, FoldsOnlyAsciiLettersLikeTheCLocale) {
  // U+00C9 and U+00E9 differ by case alone but stay unequal here, since folding stops at ASCII.
  // Equal non-ASCII characters still match, as the last row shows.
  const struct {
    const WCHAR* a;
    const WCHAR* b;
    int sign;
  } cases[] = {
      {u"Software", u"SOFTWARE", 0}, {u"a", u"B", -1},        {u"b", u"A", 1},
      {u"ab", u"abc", -1},           {u"", u"", 0},           {u"_", u"a", -1},  // folded to lower: '_' < 'a'
      {u"\u00C9", u"\u00E9", -1},    {u"x\u00E9", u"X\u00E9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.sign) << testing::PrintToString(std::u16string(c.a));
  // The first three units match after folding. With a count of 4 the comparison reaches X against
  // y and the order shows.
  EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCy", 3), 0);
  EXPECT_LT(_wcsnicmp(u"abcX", u"ABCy", 4), 0);
  EXPECT_EQ(_wcsnicmp(u"a", u"b", 0), 0);
  // Clearing errno first ties the EINVAL below to the null argument.
  errno = 0;
  EXPECT_EQ(_wcsicmp(nullptr, u"a"), _NLSCMPERROR);
  EXPECT_EQ(errno, EINVAL);
}

TEST(Stricmp, ComparesBytesAsUnsigned) {
  EXPECT_EQ(_stricmp("Device", "DEVICE"), 0);
  // As a signed char E9 is -23 and would sort before z (122); as an unsigned byte it is 233 and
  // sorts after it.
  EXPECT_GT(_stricmp("\xE9", "z"), 0);
  EXPECT_EQ(_strnicmp("COM1x", "com1y", 4), 0);
  EXPECT_EQ(_strnicmp(nullptr, "a", 1), _NLSCMPERROR);
}

TEST(WcscpyS, CopiesOrFailsAndEmpties) {
  WCHAR dst[4] = u"zz";
  EXPECT_EQ(wcscpy_s(dst, 4, u"abc"), 0);
  EXPECT_EQ(std::u16string(dst), u"abc");
  // Four letters and a NUL need 5 units. The copy isn't cut to fit as StringCchCopyW does; it
  // fails and leaves an empty string.
  EXPECT_EQ(wcscpy_s(dst, 4, u"abcd"), ERANGE);
  EXPECT_EQ(dst[0], u'\0');
  // Puts a visible character back, because the previous failure already emptied the buffer and
  // would hide whether this one does so.
  dst[0] = u'z';
  EXPECT_EQ(wcscpy_s(dst, 4, nullptr), EINVAL);
  EXPECT_EQ(dst[0], u'\0');
  EXPECT_EQ(wcscpy_s(nullptr, 4, u"a"), EINVAL);
  EXPECT_EQ(wcscpy_s(dst, 0, u"a"), EINVAL);
}

TEST(WcsncpyS, CopiesCountUnitsOrTruncatesOnRequest) {
  const struct {
    const char* name;
    size_t cch;
    const WCHAR* src;
    size_t count;
    errno_t result;
    std::u16string stored;
  } cases[] = {
      {"count below length", 8, u"abcdef", 3, 0, u"abc"},
      {"count past length", 8, u"ab", 5, 0, u"ab"},
      {"count fills the buffer", 4, u"abcdef", 3, 0, u"abc"},
      {"count overflows", 4, u"abcdef", 4, ERANGE, u""},
      {"truncate, fits", 4, u"abc", _TRUNCATE, 0, u"abc"},
      {"truncate, cut", 4, u"abcdef", _TRUNCATE, STRUNCATE, u"abc"},
      {"null source, nothing asked", 4, nullptr, 0, 0, u""},
      {"null source", 4, nullptr, 2, EINVAL, u""},
  };
  for (const auto& c : cases) {
    WCHAR dst[8] = u"zzzzzzz";
    EXPECT_EQ(wcsncpy_s(dst, c.cch, c.src, c.count), c.result) << c.name;
    EXPECT_EQ(std::u16string(dst), c.stored) << c.name;
  }
}

TEST(WcscatS, AppendsOrFailsAndEmpties) {
  const struct {
    const char* name;
    size_t cch;
    const WCHAR* src;
    errno_t result;
    std::u16string stored;
  } cases[] = {
      {"fits", 8, u"cd", 0, u"abcd"},
      {"exact fit", 5, u"cd", 0, u"abcd"},
      {"too long", 4, u"cd", ERANGE, u""},
      {"destination not terminated", 2, u"cd", EINVAL, u""},
      {"null source", 8, nullptr, EINVAL, u""},
  };
  for (const auto& c : cases) {
    WCHAR dst[8] = u"ab";
    EXPECT_EQ(wcscat_s(dst, c.cch, c.src), c.result) << c.name;
    EXPECT_EQ(std::u16string(dst), c.stored) << c.name;
  }
}

TEST(Lstr, CompareLengthAndBoundedCopy) {
  EXPECT_EQ(lstrcmpiW(u"Headset", u"HEADSET"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1", u"\u0395\u039B\u039B\u0386\u0394\u0391"), 0);
  EXPECT_EQ(lstrcmpiW(u"a", u"B"), -1);
  EXPECT_EQ(lstrcmpiW(u"b", u"A"), 1);
  EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
  EXPECT_EQ(lstrcmpiW(nullptr, u""), -1);
  EXPECT_EQ(lstrcmpiW(u"", nullptr), 1);

  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"abc"), 3);

  WCHAR dst[8] = u"zzzzzzz";
  EXPECT_EQ(lstrcpynW(dst, u"abcdef", 4), dst);
  EXPECT_EQ(std::u16string(dst), u"abc");
  lstrcpynW(dst, u"abc", 1);
  EXPECT_EQ(std::u16string(dst), u"");
  dst[0] = u'q';
  lstrcpynW(dst, u"abc", 0);
  EXPECT_EQ(dst[0], u'q') << "no room, nothing written";
  EXPECT_EQ(lstrcpynW(nullptr, u"a", 4), nullptr);
}

TEST(Wtoi, ReadsDecimalAndClamps) {
  const struct {
    const WCHAR* text;
    int value;
  } cases[] = {
      {u"42", 42},
      {u"  -17", -17},
      {u"\t+8", 8},
      {u"12abc", 12},
      {u"abc", 0},
      {u"", 0},
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"-2147483649", INT_MIN},
      {u"99999999999999999999999", INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(_wtoi(c.text), c.value) << testing::PrintToString(std::u16string(c.text));
  EXPECT_EQ(_wtoi(nullptr), 0);
}

TEST(WideToUlong, ReadsLikeWcstoulWith32BitResults) {
  const struct {
    const WCHAR* text;
    int base;
    ULONG value;
    size_t consumed;
    bool range;
  } cases[] = {
      {u"123", 10, 123, 3, false},
      {u" \t12 ", 10, 12, 4, false},
      {u"0x1F", 16, 31, 4, false},
      {u"0X1f", 0, 31, 4, false},
      {u"1F", 16, 31, 2, false},
      {u"017", 0, 15, 3, false},
      {u"0", 0, 0, 1, false},
      {u"0x", 16, 0, 1, false},  // the 0 is read, the x is not
      {u"zz", 36, 1295, 2, false},
      {u"102", 2, 2, 2, false},
      {u"4294967295", 10, 0xFFFFFFFF, 10, false},
      {u"4294967296", 10, 0xFFFFFFFF, 10, true},
      {u"-1", 10, 0xFFFFFFFF, 2, false},
      {u"-4294967296", 10, 0xFFFFFFFF, 11, true},
      {u"xyz", 10, 0, 0, false},
      {u"-", 10, 0, 0, false},
  };
  for (const auto& c : cases) {
    WCHAR* end = nullptr;
    errno = 0;
    EXPECT_EQ(zel::text::WideToUlong(c.text, &end, c.base), c.value) << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(errno == ERANGE, c.range) << testing::PrintToString(std::u16string(c.text));
  }
  WCHAR* end = nullptr;
  errno = 0;
  EXPECT_EQ(zel::text::WideToUlong(u"12", &end, 1), 0u);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(zel::text::WideToUlong(u"12", nullptr, 10), 12u) << "the end pointer is optional";
}

TEST(CharUpperLower, MapStringsBuffersAndSingleCharacters) {
  WCHAR text[] = u"Stra\u00DFe \u03C9 \u0491 abc";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"STRA\u00DFE \u03A9 \u0490 ABC");
  CharLowerW(text);
  EXPECT_EQ(std::u16string(text), u"stra\u00DFe \u03C9 \u0491 abc");

  WCHAR buffer[] = {u'a', u'\0', u'b'};
  EXPECT_EQ(CharUpperBuffW(buffer, 3), 3u);
  EXPECT_EQ(std::u16string(buffer, 3), std::u16string(u"A\0B", 3)) << "a buffer is mapped past a NUL";
  EXPECT_EQ(CharLowerBuffW(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], u'a');
  EXPECT_EQ(buffer[2], u'B');

  const auto single = [](WCHAR c) { return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)); };
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(single(u'q'))), uintptr_t{u'Q'});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(single(u'\u0416'))), uintptr_t{u'\u0436'});
}

}  // namespace
