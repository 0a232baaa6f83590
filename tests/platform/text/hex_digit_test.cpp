// Hexadecimal digit values in narrow and wide text, and the characters around the digit ranges.
#include "platform/text/hex_digit.h"

#include <gtest/gtest.h>

namespace {

TEST(HexDigitValue, DigitsOfEitherCaseAndNothingElse) {
  struct Case {
    char16_t c;
    int value;
  };
  const Case cases[] = {{u'0', 0},  {u'9', 9},  {u'a', 10}, {u'f', 15}, {u'A', 10}, {u'F', 15}, {u'/', -1},
                        {u':', -1}, {u'@', -1}, {u'G', -1}, {u'`', -1}, {u'g', -1}, {0, -1},    {0xFF10, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(zel::text::HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
    if (c.c < 0x80) {
      EXPECT_EQ(zel::text::HexDigitValue(static_cast<char>(c.c)), c.value) << static_cast<int>(c.c);
    }
  }
}

}  // namespace
