// CBtUtils text helpers: %NAME% expansion with its limits, and the bounded code-page
// conversions that cut at character boundaries.
#include <gtest/gtest.h>

#include <string>

#include "core/bt_utils.h"
#include "platform/process/environment.h"
#include "platform/text/code_page.h"
#include "tests/platform/file/sandbox.h"

namespace {

class ExpandPathTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Stored in mixed case, while the test refers to it in upper and lower case: environment names
    // ignore case.
    SetEnvironmentVariableW(u"ZelData", u"C:\\Data");
    // One character over the limit, and ZelFull below exactly at it, so the two together pin down
    // the boundary.
    SetEnvironmentVariableW(u"ZelLong", std::u16string(EXPAND_PATH_MAX_VALUE_CHARS + 1, u'x').c_str());
    SetEnvironmentVariableW(u"ZelFull", std::u16string(EXPAND_PATH_MAX_VALUE_CHARS, u'y').c_str());
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the variables are removed to keep them out
    // of later tests. A null value deletes a variable.
    for (const char16_t* name : {u"ZelData", u"ZelLong", u"ZelFull"}) SetEnvironmentVariableW(name, nullptr);
    SandboxTest::TearDown();
  }
};

TEST_F(ExpandPathTest, ReferencesExpandWithinTheirLimits) {
  const std::u16string name64(EXPAND_PATH_MAX_NAME_CHARS, u'N');
  const std::u16string name65(EXPAND_PATH_MAX_NAME_CHARS + 1, u'N');
  SetEnvironmentVariableW(name64.c_str(), u"64");
  // The over-long name is set as well, so its failure comes from the length and not from an
  // unknown variable.
  SetEnvironmentVariableW(name65.c_str(), u"65");
  // One bad reference fails the whole text: the result is 0 and the output is empty, with no part
  // already expanded left in it. Empty input is no failure and gives 1.
  struct Case {
    std::u16string input;
    int result;
    std::u16string output;
  } cases[] = {
      {u"%windir%\\Temp", 1, u"C:\\Windows\\Temp"},  // the Windows folder, then the sub-folder
      {u"%ZELDATA%\\a;%zeldata%\\b", 1, u"C:\\Data\\a;C:\\Data\\b"},
      {u"plain", 1, u"plain"},
      {u"", 1, u""},
      {u"100%", 0, u""},             // a single "%"
      {u"%ZelData", 0, u""},
      {u"%Unset%\\x", 0, u""},
      {u"%%", 0, u""},               // an empty name is no variable
      {u"%ZelLong%", 0, u""},        // a value of 261 characters
      {u"%ZelFull%", 1, std::u16string(EXPAND_PATH_MAX_VALUE_CHARS, u'y')},
      {u"%" + name64 + u"%", 1, u"64"},
      {u"%" + name65 + u"%", 0, u""},
  };
  for (const auto& c : cases) {
    // The buffer starts with "?", so an empty output proves that the call cleared it. With 400
    // characters it has room for the longest value, which keeps lack of space out of these cases.
    WCHAR out[400] = {u'?'};
    EXPECT_EQ(CBtUtils::ExpandPath(c.input.c_str(), out, 400), c.result);
    EXPECT_EQ(std::u16string(out), c.output);
  }
  // TearDown does not know these two names, so they are removed here.
  SetEnvironmentVariableW(name64.c_str(), nullptr);
  SetEnvironmentVariableW(name65.c_str(), nullptr);
}

TEST_F(ExpandPathTest, OutputThatDoesNotFitFailsEmpty) {
  WCHAR out[12] = {u'?'};
  // C:\Data\ab has 10 characters. The size passed in includes the NUL, so 10 is one too few and 11
  // just fits.
  EXPECT_EQ(CBtUtils::ExpandPath(u"%ZelData%\\ab", out, 10), 0);  // 10 characters need 11 with the NUL
  EXPECT_EQ(std::u16string(out), u"");
  EXPECT_EQ(CBtUtils::ExpandPath(u"%ZelData%\\ab", out, 11), 1);
  EXPECT_EQ(std::u16string(out), u"C:\\Data\\ab");
  EXPECT_EQ(CBtUtils::ExpandPath(nullptr, out, 11), 0);
  EXPECT_EQ(CBtUtils::ExpandPath(u"x", nullptr, 11), 0);
}

TEST(CodePageConversion, ToWideIsBoundedAndReportsBytesWithTheNul) {
  // maxChars includes the NUL, and the result is in bytes: "Phone" gives (5 + 1) * 2 = 12. The
  // emoji takes two wide characters, so with the "a" and the NUL it needs 4; with 3 only the "a"
  // remains, and the result is 4. Empty text gives 2 for its NUL, which sets it apart from the 0
  // of a failure.
  struct Case {
    const char* input;
    UINT codePage;
    int maxChars;
    int result;
    std::u16string output;
  } cases[] = {
      {"Phone", CP_UTF8, 16, 12, u"Phone"},
      {"Caf\xC3\xA9", CP_UTF8, 16, 10, u"Caf\u00E9"},
      {"Caf\xE9", 1252, 16, 10, u"Caf\u00E9"},
      {"Phone", CP_UTF8, 4, 8, u"Pho"},                           // cut to 3 and the NUL
      {"a\xF0\x9F\x98\x80", CP_UTF8, 3, 4, u"a"},                 // never half a surrogate pair
      {"a\xF0\x9F\x98\x80", CP_UTF8, 4, 8, u"a\U0001F600"},
      {"", CP_UTF8, 4, 2, u""},
      {"x", 12345, 4, 0, u""},                                    // an unknown code page converts nothing
  };
  for (const auto& c : cases) {
    WCHAR out[16] = {u'?'};
    EXPECT_EQ(CBtUtils::BtUtf8ToNative(c.input, c.codePage, out, 0, c.maxChars), c.result) << c.input;
    EXPECT_EQ(std::u16string(out), c.output);
  }
  WCHAR out[4] = {u'?'};
  // Null input is a failure with result 0, yet the output still becomes an empty string.
  EXPECT_EQ(CBtUtils::BtUtf8ToNative(nullptr, CP_UTF8, out, 0, 4), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(CodePageConversion, FromWideIsBoundedAtCharacterBoundaries) {
  // maxBytes includes the NUL. The accented word takes 5 bytes in UTF-8 and needs 6, but in code
  // page 1252 it takes 4 and fits into 5. The emoji takes four bytes, so with the "a" and the NUL
  // it needs 6.
  struct Case {
    std::u16string input;
    UINT codePage;
    int maxBytes;
    std::string output;
  } cases[] = {
      {u"Phone", CP_UTF8, 16, "Phone"},
      {u"Phone", CP_UTF8, 4, "Pho"},
      {u"Caf\u00E9", CP_UTF8, 6, "Caf\xC3\xA9"},
      {u"Caf\u00E9", CP_UTF8, 5, "Caf"},            // the two-byte character does not fit whole
      {u"Caf\u00E9", 1252, 5, "Caf\xE9"},
      {u"a\U0001F600", CP_UTF8, 5, "a"},
      {u"a\U0001F600", CP_UTF8, 6, "a\xF0\x9F\x98\x80"},
      {u"x", 12345, 8, ""},
  };
  for (const auto& c : cases) {
    // The "?" at the start shows that even an unknown code page writes an empty string instead of
    // leaving the buffer as it was.
    char out[16] = {'?'};
    CBtUtils::BtNativeToUtf8(c.input.c_str(), 0, out, c.codePage, c.maxBytes);
    EXPECT_EQ(std::string(out), c.output);
  }
}

}  // namespace
