// Parsing and normalising Windows paths against a current directory.
#include "platform/file/windows_path.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/text/utf.h"

namespace zel::file {
namespace {

// Runs ParseWindowsPath against the fixed current directory C:\cur\dir and compares either the
// Win32 code or the path that Format writes back. A table drives one parameterised test for both
// outcomes. The tests after it look at what the table leaves out: the trailing separator flag,
// device names and containment of one path in another. Each parse gets a fresh Current(), so no
// case depends on another or on the order of the run.
WindowsPath Current() {
  WindowsPath p;
  p.drive = u'C';
  p.components = {u"cur", u"dir"};
  return p;
}

// expected is read only when error is ERROR_SUCCESS; rows that are refused leave it empty.
struct ParseCase {
  std::u16string input;
  DWORD error;
  std::u16string expected;
};

class ParseWindowsPathTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWindowsPathTest, NormalisesOrRejects) {
  const auto& c = GetParam();
  WindowsPath out;
  EXPECT_EQ(ParseWindowsPath(c.input, Current(), &out), c.error);
  if (c.error == ERROR_SUCCESS) {
    EXPECT_EQ(text::Utf16ToUtf8(out.Format()), text::Utf16ToUtf8(c.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWindowsPathTest,
    ::testing::Values(
        ParseCase{u"C:\\x\\y", ERROR_SUCCESS, u"C:\\x\\y"}, ParseCase{u"c:/x/y", ERROR_SUCCESS, u"C:\\x\\y"},
        ParseCase{u"C:\\", ERROR_SUCCESS, u"C:\\"}, ParseCase{u"C:", ERROR_SUCCESS, u"C:\\cur\\dir"},
        ParseCase{u"x\\y", ERROR_SUCCESS, u"C:\\cur\\dir\\x\\y"}, ParseCase{u".", ERROR_SUCCESS, u"C:\\cur\\dir"},
        ParseCase{u"..\\x", ERROR_SUCCESS, u"C:\\cur\\x"}, ParseCase{u"\\x", ERROR_SUCCESS, u"C:\\x"},
        ParseCase{u"C:x", ERROR_SUCCESS, u"C:\\cur\\dir\\x"}, ParseCase{u"d:x", ERROR_SUCCESS, u"D:\\x"},
        ParseCase{u"C:\\a\\.\\b\\\\c\\", ERROR_SUCCESS, u"C:\\a\\b\\c\\"},
        ParseCase{u"C:\\a\\b\\..\\..", ERROR_SUCCESS, u"C:\\"},
        ParseCase{u"\\\\?\\C:\\x\\y", ERROR_SUCCESS, u"C:\\x\\y"},
        ParseCase{u"C:\\\u00e9t\u00e9\\\U0001F600", ERROR_SUCCESS, u"C:\\\u00e9t\u00e9\\\U0001F600"},
        ParseCase{u"C:\\..\\x", ERROR_INVALID_NAME, u""}, ParseCase{u"..\\..\\..\\x", ERROR_INVALID_NAME, u""},
        ParseCase{u"C:\\a\\..\\..\\x", ERROR_INVALID_NAME, u""}, ParseCase{u"\\..", ERROR_INVALID_NAME, u""},
        ParseCase{u"C:\\a|b", ERROR_INVALID_NAME, u""}, ParseCase{u"C:\\a*b", ERROR_INVALID_NAME, u""},
        ParseCase{u"C:\\a?", ERROR_INVALID_NAME, u""}, ParseCase{u"C:\\a\\b:c", ERROR_INVALID_NAME, u""},
        ParseCase{u"C:\\a\tb", ERROR_INVALID_NAME, u""}, ParseCase{std::u16string(u"C:\\a\0b", 6), ERROR_INVALID_NAME, u""},
        ParseCase{std::u16string(u"C:\\a") + char16_t(0xD800), ERROR_INVALID_NAME, u""},
        ParseCase{std::u16string(u"C:\\") + char16_t(0xDC00) + u"x", ERROR_INVALID_NAME, u""},
        ParseCase{u"1:\\x", ERROR_INVALID_NAME, u""}, ParseCase{u"\\\\server\\share\\x", ERROR_BAD_NETPATH, u""},
        ParseCase{u"\\\\.\\COM1", ERROR_BAD_NETPATH, u""}, ParseCase{u"\\\\?\\UNC\\server\\x", ERROR_BAD_NETPATH, u""},
        ParseCase{u"", ERROR_PATH_NOT_FOUND, u""},
        ParseCase{u"C:\\" + std::u16string(256, u'a'), ERROR_FILENAME_EXCED_RANGE, u""},
        ParseCase{u"C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(60, u'b'), ERROR_FILENAME_EXCED_RANGE,
                  u""},
        ParseCase{u"\\\\?\\C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(60, u'b'), ERROR_SUCCESS,
                  u"C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(60, u'b')}));

TEST(WindowsPathTest, TrailingSeparatorIsKeptExceptAtTheRoot) {
  WindowsPath out;
  ASSERT_EQ(ParseWindowsPath(u"C:\\a\\", Current(), &out), ERROR_SUCCESS);
  EXPECT_TRUE(out.trailingSeparator);
  // out still holds true from the first parse, so this also shows that a parse resets the flag.
  // The path collapses to the root, whose separator Format writes anyway.
  ASSERT_EQ(ParseWindowsPath(u"C:\\a\\..\\", Current(), &out), ERROR_SUCCESS);
  EXPECT_FALSE(out.trailingSeparator);
  EXPECT_EQ(out.Format(), u"C:\\");
}

TEST(WindowsPathTest, DevicePathsGiveTheirName) {
  std::u16string name;
  EXPECT_TRUE(ParseDevicePath(u"\\\\.\\BtFilter", &name));
  EXPECT_EQ(name, u"BtFilter");
  EXPECT_FALSE(ParseDevicePath(u"C:\\x", &name));
  EXPECT_FALSE(ParseDevicePath(u"\\\\?\\C:\\x", &name));
}

TEST(WindowsPathTest, IsWithinComparesComponentsIgnoringCase) {
  WindowsPath folder, path;
  ASSERT_EQ(ParseWindowsPath(u"C:\\Users\\Me", Current(), &folder), ERROR_SUCCESS);
  ASSERT_EQ(ParseWindowsPath(u"c:\\users\\ME\\x", Current(), &path), ERROR_SUCCESS);
  EXPECT_TRUE(IsWithin(folder, path));
  EXPECT_TRUE(IsWithin(folder, folder));
  EXPECT_FALSE(IsWithin(path, folder));
  ASSERT_EQ(ParseWindowsPath(u"D:\\Users\\Me\\x", Current(), &path), ERROR_SUCCESS);
  EXPECT_FALSE(IsWithin(folder, path));
  // As plain text C:\Users\Me is a prefix of C:\Users\Meet; comparing whole components keeps the
  // two apart.
  ASSERT_EQ(ParseWindowsPath(u"C:\\Users\\Meet", Current(), &path), ERROR_SUCCESS);
  EXPECT_FALSE(IsWithin(folder, path));
}

}  // namespace
}  // namespace zel::file
