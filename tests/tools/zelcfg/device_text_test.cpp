// How zelcfg words device facts and makes outside text safe for the terminal.
#include "tools/zelcfg/device_text.h"

#include <gtest/gtest.h>

#include "tools/zelcfg/terminal_text.h"

namespace zelcfg {
namespace {

// Fixes the exact wording for device classes, core versions, hex numbers and yes or no, and the
// cleaning and measuring of text that goes to the terminal. Each test feeds values straight to a
// pure text function and compares the whole result, so any change of wording shows here. The
// terminal tests work on raw UTF-8 bytes, since it is there that broken input has to be told from
// valid characters.
TEST(DeviceTextTest, MajorClassWordComesFromBits8To12) {
  // The class is (value >> 8) & 0x1F. 0x5A020C gives 2, phone; 0xFFEB00 gives 0x0B, which has no
  // word and reads as reserved, as 0x0A does. 0x1F has a word of its own.
  const struct {
    std::uint32_t classOfDevice;
    const char* word;
  } cases[] = {
      {0x000000, "misc"},        {0x120104, "computer"},  {0x5A020C, "phone"},
      {0x020300, "network"},     {0x240404, "audio/video"}, {0x002540, "peripheral"},
      {0x000680, "imaging"},     {0x000704, "wearable"},  {0x000804, "toy"},
      {0x000900, "health"},      {0x001F00, "uncategorized"}, {0x000A00, "reserved"},
      {0xFFEB00, "reserved"},  // service bits do not matter
  };
  for (const auto& c : cases) EXPECT_EQ(MajorClassName(c.classOfDevice), c.word) << c.classOfDevice;
}

TEST(DeviceTextTest, ClassTextIsSixHexDigitsAndTheWord) {
  EXPECT_EQ(ClassOfDeviceText(0x5A020C), "0x5a020c phone");
  EXPECT_EQ(ClassOfDeviceText(0x000104), "0x000104 computer");
  EXPECT_EQ(ClassOfDeviceText(0xFF240404), "0x240404 audio/video") << "only 24 bits count";
}

TEST(DeviceTextTest, CoreVersionsHaveTheirNumbers) {
  EXPECT_EQ(CoreVersionText(0), "0 (core 1.0b)");
  EXPECT_EQ(CoreVersionText(3), "3 (core 2.0)");
  EXPECT_EQ(CoreVersionText(8), "8 (core 4.2)");
  EXPECT_EQ(CoreVersionText(13), "13 (core 5.4)");
  // 13 is the last number with a name here. Larger ones keep their number in the text, so the
  // reader still sees what the device reported.
  EXPECT_EQ(CoreVersionText(14), "14 (unknown)");
  EXPECT_EQ(CoreVersionText(255), "255 (unknown)");
}

TEST(DeviceTextTest, SmallFormats) {
  EXPECT_EQ(Hex16Text(0x0123), "0x0123");
  EXPECT_EQ(Hex16Text(0xFFFF), "0xffff");
  EXPECT_EQ(YesNo(true), "yes");
  EXPECT_EQ(YesNo(false), "no");
}

TEST(TerminalTextTest, ReplacesControlsAndBrokenUtf8) {
  // A valid character that is a control becomes one question mark, even when it takes two bytes,
  // as C2 9B does. Bytes that form no valid character are replaced one by one: the three surrogate
  // bytes give three marks. The literal before "31m" is split because a hex escape would otherwise
  // swallow the digits, and the nul row passes its length because a plain C string would end at
  // the nul.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Mira's phone", "Mira's phone"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7"},
      {"a\nb\tc\rd", "a?b?c?d"},
      {"\x1b[2Jclear", "?[2Jclear"},
      {"del\x7f", "del?"},
      {"c1\xC2\x9B" "31m", "c1?31m"},  // U+009B, a one-character escape introducer
      {"bad\xFF\xFE", "bad??"},
      {"cut\xE2\x82", "cut??"},
      {"overlong\xC0\xAF", "overlong??"},
      {"surrogate\xED\xA0\x80", "surrogate???"},
      {std::string("nul\0x", 5), "nul?x"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.in), c.out) << c.in;
}

TEST(TerminalTextTest, WidthCountsCodePoints) {
  EXPECT_EQ(DisplayWidth(""), 0u);
  EXPECT_EQ(DisplayWidth("phone"), 5u);
  EXPECT_EQ(DisplayWidth("caf\xC3\xA9"), 4u);
  // Four bytes of one code point and one ASCII character count as 2. The width is a count of code
  // points, not of bytes or of the columns a wide glyph fills.
  EXPECT_EQ(DisplayWidth("\xF0\x9F\x8E\xA7!"), 2u);
}

}  // namespace
}  // namespace zelcfg
