// System strings: the text, its stored length, and the null cases.
#include "platform/oleaut/bstr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BstrTest, AStringKeepsItsTextAndLength) {
  BSTR s = SysAllocString(u"Mira's phone");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s), u"Mira's phone");
  EXPECT_EQ(SysStringLen(s), 12u);
  SysFreeString(s);
  // The length is what was asked for, even across an embedded NUL.
  BSTR withNul = SysAllocStringLen(u"ab\0cd", 5);
  EXPECT_EQ(SysStringLen(withNul), 5u);
  EXPECT_EQ(std::u16string(withNul, 5), std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(withNul[5], 0);
  SysFreeString(withNul);
}

TEST(BstrTest, NullAndEmptyTexts) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  BSTR blank = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(SysStringLen(blank), 3u);
  EXPECT_EQ(blank[3], 0);
  SysFreeString(blank);
  EXPECT_EQ(SysAllocStringLen(u"", 0xFFFFFFFFu), nullptr);
}

}  // namespace
