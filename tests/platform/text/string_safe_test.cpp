// StringCchCopyW and StringCchCatW: fits, exact fits, truncation and refusals.
#include "platform/text/string_safe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/win_error.h"

namespace {

// cch is the room the function is told about, in units including the NUL. It can be smaller than
// the real array, which always has 8.
struct CopyCase {
  const char* name;
  size_t cch;
  const WCHAR* src;
  HRESULT result;
  std::u16string stored;
};

TEST(StringCchCopyW, CopiesOrCutsToFit) {
  const CopyCase cases[] = {
      {"fits", 8, u"abc", S_OK, u"abc"},
      {"exact fit", 4, u"abc", S_OK, u"abc"},
      {"cut", 3, u"abc", STRSAFE_E_INSUFFICIENT_BUFFER, u"ab"},
      {"room for the NUL only", 1, u"abc", STRSAFE_E_INSUFFICIENT_BUFFER, u""},
      {"empty source", 4, u"", S_OK, u""},
      {"null source", 4, nullptr, STRSAFE_E_INVALID_PARAMETER, u""},
  };
  for (const auto& c : cases) {
    // The filler exposes a missing terminator: if a cut or refused copy didn't store its NUL, the
    // # characters would show up in the comparison.
    WCHAR dst[8] = u"#######";
    EXPECT_EQ(StringCchCopyW(dst, c.cch, c.src), c.result) << c.name;
    EXPECT_EQ(std::u16string(dst), c.stored) << c.name;
  }
  EXPECT_EQ(StringCchCopyW(nullptr, 4, u"a"), STRSAFE_E_INVALID_PARAMETER);
  WCHAR untouched[2] = u"x";
  // With a size of 0 there is no room even for a terminator, so the destination must stay as it
  // was instead of being emptied.
  EXPECT_EQ(StringCchCopyW(untouched, 0, u"a"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(untouched[0], u'x');
}

struct CatCase {
  const char* name;
  size_t cch;
  const WCHAR* src;
  HRESULT result;
  std::u16string stored;
};

TEST(StringCchCatW, AppendsOrCutsToFit) {
  // cch covers the whole destination, including the text already in it. "ab" plus "cd" plus the
  // NUL needs 5; with 4 one letter is appended and the result is cut. With 2 there is no NUL
  // within the stated room, so the call is refused and the text is left alone.
  const CatCase cases[] = {
      {"fits", 8, u"cd", S_OK, u"abcd"},
      {"exact fit", 5, u"cd", S_OK, u"abcd"},
      {"cut", 4, u"cd", STRSAFE_E_INSUFFICIENT_BUFFER, u"abc"},
      {"already full", 3, u"cd", STRSAFE_E_INSUFFICIENT_BUFFER, u"ab"},
      {"destination not terminated within cch", 2, u"cd", STRSAFE_E_INVALID_PARAMETER, u"ab"},
      {"null source", 8, nullptr, STRSAFE_E_INVALID_PARAMETER, u"ab"},
  };
  for (const auto& c : cases) {
    WCHAR dst[8] = u"ab";
    EXPECT_EQ(StringCchCatW(dst, c.cch, c.src), c.result) << c.name;
    EXPECT_EQ(std::u16string(dst), c.stored) << c.name;
  }
  EXPECT_EQ(StringCchCatW(nullptr, 4, u"a"), STRSAFE_E_INVALID_PARAMETER);
}

}  // namespace
