// Code-page conversion of names, the lost-character checks and the store's debug print.
#include "config/settings_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/settings_debug.h"
#include "platform/debug/debug_output.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/code_page.h"

namespace {

// These tests call the free text helpers with literal inputs and check both the return value and
// the caller's buffers, so a refused or empty conversion shows up as text left over from before
// the call. The word checks run from a table, while splitting, mask, conversion and debug print
// each have their own test. The debug print test captures the output and reads it back as lines.
struct WordCase {
  const char* text;
  bool unconverted;
};

class UnconvertedWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(UnconvertedWords, AWordOfOnlyQuestionMarksIsFound) {
  EXPECT_EQ(HasUnconvertedWord(GetParam().text), GetParam().unconverted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, UnconvertedWords,
                         ::testing::Values(WordCase{"Phone ???", true}, WordCase{"Phone ?12", false},
                                           WordCase{"", false}, WordCase{"??", true},
                                           WordCase{"a  b", false}, WordCase{"?? name", true},
                                           WordCase{"name ", false}, WordCase{"What?", false}));

// The only word made of question marks starts at offset 601, so a check that looked at just the
// beginning of the text would answer false here.
TEST(UnconvertedWords, LongTextIsCheckedWhole) {
  std::string text(600, 'x');
  text += " ???";
  EXPECT_TRUE(HasUnconvertedWord(text.c_str()));
}

TEST(IsAllQuestionMarks, OnlyANonEmptyTextOfQuestionMarks) {
  EXPECT_TRUE(IsAllQuestionMarks("???"));
  EXPECT_FALSE(IsAllQuestionMarks(""));
  EXPECT_FALSE(IsAllQuestionMarks("?a?"));
}

TEST(SplitAtFirstSpace, SplitsOnceAndCutsToTheOutputs) {
  char before[8] = "keep";
  char after[8] = "keep";
  EXPECT_TRUE(SplitAtFirstSpace("ab cd ef", before, sizeof(before), after, sizeof(after)));
  EXPECT_STREQ(before, "ab");
  EXPECT_STREQ(after, "cd ef");
  // The buffer is refilled so that the next call can prove it leaves this output alone: without a
  // space the whole text goes to the second output and the first keeps its content.
  std::strcpy(before, "keep");
  EXPECT_FALSE(SplitAtFirstSpace("whole", before, sizeof(before), after, sizeof(after)));
  EXPECT_STREQ(before, "keep");
  EXPECT_STREQ(after, "whole");
  // Eleven letters stand before the space but the buffer holds eight bytes, so seven letters and
  // the NUL remain. The cut does not turn the result into false.
  EXPECT_TRUE(SplitAtFirstSpace("abcdefghijk x", before, sizeof(before), after, sizeof(after)));
  EXPECT_STREQ(before, "abcdefg");
}

TEST(IsAllOnesMask, BothHalvesMustBeFull) {
  EXPECT_TRUE(IsAllOnesMask(0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_FALSE(IsAllOnesMask(0xFFFFFFFF, 0x7FFFFFFF));
  EXPECT_FALSE(IsAllOnesMask(0xFFFFFFFE, 0xFFFFFFFF));
}

// Byte E9 in code page 1252 becomes the two bytes C3 A9 in UTF-8, so the result takes 3 + 2 + 1 =
// 6 bytes, which fits the buffer of eight but not the one of five.
TEST(ConvertCodePage, ConvertsThroughWideTextAndCutsAtAWholeCharacter) {
  char out[8] = "old";
  ConvertCodePage("caf\xE9", 1252, out, CP_UTF8, sizeof(out));
  EXPECT_STREQ(out, "caf\xC3\xA9");
  // 5 bytes of room: "caf" and the two-byte character do not fit with the NUL, so it goes whole.
  char small[5] = "";
  ConvertCodePage("caf\xE9", 1252, small, CP_UTF8, sizeof(small));
  EXPECT_STREQ(small, "caf");
}

TEST(ConvertCodePage, EmptyTextKeepsTheOutputUnlessAlways) {
  char out[8] = "old";
  ConvertCodePage("", 1252, out, CP_UTF8, sizeof(out));
  EXPECT_STREQ(out, "old");
  ConvertCodePageAlways("", 1252, out, CP_UTF8, sizeof(out));
  EXPECT_STREQ(out, "");
}

TEST(ConvertCodePage, FailedFirstConversionEmptiesTheOutput) {
  char out[8] = "old";
  // The source code page is one the conversion cannot use. A failure empties the output, whereas
  // an empty input leaves it as it was.
  ConvertCodePage("abc", 12345, out, CP_UTF8, sizeof(out));
  EXPECT_STREQ(out, "");
}

TEST(CfgDebugPrint, CutsAt255CharactersAndKeepsTheLastError) {
  zel::debug::ScopedCapture capture;
  SetLastError(1234);
  const std::string longText(400, 'z');
  CfgDebugPrint("%s", longText.c_str());
  CfgDebugPrint("value %d of %s", 5, "x");
  // The last error is read straight after the two prints, before other calls could change it.
  EXPECT_EQ(GetLastError(), 1234u);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'z'));
  EXPECT_EQ(lines[1], "value 5 of x");
}

}  // namespace
