// HexToBytes, GUID text parsing and formatting, and 16-bit UUIDs on the base UUID.
#include "config/settings_guid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the conversions between text and binary ids: hex digits to bytes, braced text to a GUID
// and back, and a 16-bit UUID expanded to a full GUID. The hex cases run from a table, where the
// size of the expected bytes also sets the size of the output buffer. The GUID tests share one
// constant in both forms, so parsing and formatting are held to the same value.
struct HexCase {
  const char* label;
  std::u16string text;
  int count;
  std::vector<BYTE> expected;  // the output starts as 0xEE bytes
  int written;
};

class HexParsing : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexParsing, BytesAreStoredFromTheLastBackwards) {
  const HexCase& c = GetParam();
  // The 0xEE filling makes bytes that were not written visible in the comparison.
  std::vector<BYTE> out(c.expected.size(), 0xEE);
  EXPECT_EQ(HexToBytes(c.text.c_str(), c.count, out.data()), c.written);
  EXPECT_EQ(out, c.expected);
}

// The count is in bytes, and the first pair of digits goes to index count - 1. "123" with count 2
// puts 0x12 at index 1, then the lone 3 becomes the high half of 0x30 at index 0. "12" with count
// 3 fills index 2 only and returns 1.
INSTANTIATE_TEST_SUITE_P(
    Table, HexParsing,
    ::testing::Values(HexCase{"little_endian_word", u"12345678", 4, {0x78, 0x56, 0x34, 0x12}, 4},
                      HexCase{"lower_case_letters", u"abCD", 2, {0xCD, 0xAB}, 2},
                      HexCase{"odd_length_high_nibble_alone", u"123", 2, {0x30, 0x12}, 2},
                      HexCase{"short_text_stops", u"12", 3, {0xEE, 0xEE, 0x12}, 1},
                      HexCase{"count_zero_writes_nothing", u"12", 0, {0xEE}, 0},
                      HexCase{"count_negative_writes_nothing", u"12", -1, {0xEE}, 0},
                      HexCase{"empty_text", u"", 1, {0xEE}, 0}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.label); });

const GUID kGuid = {0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
constexpr char16_t kGuidText[] = u"{0123ABCD-4567-89EF-0123-456789ABCDEF}";

TEST(StringToGuid, BracedFormFillsEveryPartInOrder) {
  GUID g{};
  StringToGuid(&g, kGuidText);
  EXPECT_EQ(g.Data1, kGuid.Data1);
  EXPECT_EQ(g.Data2, kGuid.Data2);
  EXPECT_EQ(g.Data3, kGuid.Data3);
  EXPECT_EQ(std::vector<BYTE>(g.Data4, g.Data4 + 8), std::vector<BYTE>(kGuid.Data4, kGuid.Data4 + 8));
}

// Parsing is all or nothing: a missing brace, a wrong separator or text that ends early must not
// leave some parts overwritten.
TEST(StringToGuid, OtherFormsLeaveTheGuidUnchanged) {
  const GUID before = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  for (const char16_t* text : {u"0123ABCD-4567-89EF-0123-456789ABCDEF", u"{0123ABCD-4567-89EF-0123-456789ABCDE",
                               u"{0123ABCD-4567-89EF-0123-456789ABCDEF)", u"{0123ABCD_4567-89EF-0123-456789ABCDEF}",
                               u"", u"{"}) {
    GUID g = before;
    StringToGuid(&g, text);
    EXPECT_TRUE(g == before) << std::string(text, text + std::char_traits<char16_t>::length(text));
  }
}

TEST(GuidToString, GivesTheBracedUpperCaseFormBack) {
  WCHAR text[GUID_TEXT_CHARS];
  ASSERT_TRUE(GuidToString(kGuid, text, GUID_TEXT_CHARS));
  EXPECT_EQ(std::u16string(text), kGuidText);
  GUID back{};
  StringToGuid(&back, text);
  EXPECT_TRUE(back == kGuid);
  // One element too short for text and terminator: the call fails and, as "keep" shows, writes
  // nothing.
  WCHAR small[GUID_TEXT_CHARS - 1] = u"keep";
  EXPECT_FALSE(GuidToString(kGuid, small, sizeof(small) / sizeof(small[0])));
  EXPECT_EQ(std::u16string(small), u"keep");
}

TEST(Uuid16ToGuid, PlacesTheUuidOnTheBluetoothBaseUuid) {
  GUID g{};
  // The UUID lands in the low half of Data1, giving 00001105, and is also the return value.
  EXPECT_EQ(Uuid16ToGuid(0x1105, &g), 0x1105);
  WCHAR text[GUID_TEXT_CHARS];
  ASSERT_TRUE(GuidToString(g, text, GUID_TEXT_CHARS));
  EXPECT_EQ(std::u16string(text), u"{00001105-0000-1000-8000-00805F9B34FB}");
}

}  // namespace
