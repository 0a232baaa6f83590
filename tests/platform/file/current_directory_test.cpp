// The current directory and full path names.
#include "platform/file/current_directory.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/utf.h"
#include "sandbox.h"

namespace zel::file {
namespace {

using CurrentDirectoryTest = SandboxTest;

// Checks the current directory and the full path names built from it, inside a sandbox that starts
// at C:\. Current reads the directory back using the returned length, so the tests can confirm
// both that a change took effect and that a refused one did not. Folders are created through host
// files before they are entered, while full path names are worked out from text and may name
// things that do not exist.
std::u16string Current() {
  WCHAR buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
  return std::u16string(buffer, n);
}

TEST_F(CurrentDirectoryTest, StartsAtTheDriveRootAndFollowsSet) {
  EXPECT_EQ(Current(), u"C:\\");
  WriteHostFile("Work/Here/file.txt", "");
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work\\Here\\"));
  EXPECT_EQ(Current(), u"C:\\Work\\Here");
  // Relative to the directory just set, so the order of these steps matters.
  ASSERT_TRUE(SetCurrentDirectoryW(u".."));
  EXPECT_EQ(Current(), u"C:\\Work");
  WCHAR small[3];
  // When the buffer is too small the result is the size needed with the terminator: 7 characters
  // of C:\Work and one more.
  EXPECT_EQ(GetCurrentDirectoryW(3, small), 8u);
}

TEST_F(CurrentDirectoryTest, SetRefusesWhatIsNotAFolder) {
  WriteHostFile("file.txt", "");
  // A missing last name and a missing folder on the way to it give different errors; a file is
  // refused as no directory, and a step above the root as a bad name.
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {{u"C:\\missing", ERROR_FILE_NOT_FOUND},
               {u"C:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
               {u"C:\\file.txt", ERROR_DIRECTORY},
               {u"C:\\..", ERROR_INVALID_NAME}};
  for (const auto& c : cases) {
    EXPECT_FALSE(SetCurrentDirectoryW(c.path));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // None of the refused calls moved the current directory.
  EXPECT_EQ(Current(), u"C:\\");
}

TEST_F(CurrentDirectoryTest, FullPathNamesResolveWithoutTheFileSystem) {
  WriteHostFile("base/.keep", "");
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\base"));
  // A path that ends in a separator has no file part, so the pointer must come back null.
  struct Case {
    const char16_t* input;
    std::u16string full;
    std::u16string filePart;  // empty: NULL
  } cases[] = {{u"x.txt", u"C:\\base\\x.txt", u"x.txt"}, {u"..\\y\\z", u"C:\\y\\z", u"z"},
               {u"D:\\a\\b\\", u"D:\\a\\b\\", u""},        {u"\\root.ini", u"C:\\root.ini", u"root.ini"},
               {u"C:\\", u"C:\\", u""}};
  for (const auto& c : cases) {
    WCHAR buffer[MAX_PATH];
    // Starts non-null, so the null case passes only if the call writes it.
    LPWSTR filePart = buffer;
    EXPECT_EQ(GetFullPathNameW(c.input, MAX_PATH, buffer, &filePart), c.full.size());
    EXPECT_EQ(text::Utf16ToUtf8(buffer), text::Utf16ToUtf8(c.full));
    if (c.filePart.empty()) {
      EXPECT_EQ(filePart, nullptr);
    } else {
      EXPECT_EQ(text::Utf16ToUtf8(filePart), text::Utf16ToUtf8(c.filePart));
    }
  }
  WCHAR small[4];
  EXPECT_EQ(GetFullPathNameW(u"x.txt", 4, small, nullptr), 14u);  // "C:\\base\\x.txt" and the NUL
  // From C:\base the first step up reaches the root and the second would leave the drive.
  EXPECT_EQ(GetFullPathNameW(u"..\\..\\x", MAX_PATH, small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

}  // namespace
}  // namespace zel::file
