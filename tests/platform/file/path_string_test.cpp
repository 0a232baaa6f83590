// The path string helpers, as tables of inputs and results.
#include "platform/file/path_string.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

namespace {

// Runs the path string helpers over tables of inputs and expected results, with no sandbox because
// only text is involved. Functions that edit in place get a MAX_PATH buffer made by Buffer, and
// results are compared as UTF-8 through U8. Besides the text, the tests pin down return values,
// which may be a flag, a null on failure or a pointer into the caller's string.
std::string U8(const std::u16string& s) { return zel::text::Utf16ToUtf8(s); }

// The functions under test take no length and may write up to MAX_PATH characters, so the string
// is padded with NULs to that size.
std::u16string Buffer(const std::u16string& s) {
  std::u16string b = s;
  b.resize(MAX_PATH, u'\0');
  return b;
}

TEST(PathStringTest, PathAppend) {
  // A leading backslash on the added part does not restart at the root, unlike in PathCombineW. In
  // the last row 253 characters plus a backslash and 11 more make 265, beyond MAX_PATH, so the
  // call fails and the path stays as it was.
  struct Case {
    std::u16string path, more, result;
    BOOL ok;
  } cases[] = {{u"C:\\a", u"b", u"C:\\a\\b", TRUE},        {u"C:\\a\\", u"b", u"C:\\a\\b", TRUE},
               {u"C:\\a", u"\\b", u"C:\\a\\b", TRUE},      {u"C:\\a", u"..\\b", u"C:\\b", TRUE},
               {u"C:\\a", u".\\b\\.", u"C:\\a\\b", TRUE},  {u"C:\\", u"..", u"C:\\", TRUE},
               {u"C:\\a", u"", u"C:\\a", TRUE},            {u"a", u"b", u"a\\b", TRUE},
               {u"C:\\" + std::u16string(250, u'x'), u"toolongname", u"C:\\" + std::u16string(250, u'x'), FALSE}};
  for (const auto& c : cases) {
    std::u16string b = Buffer(c.path);
    EXPECT_EQ(PathAppendW(b.data(), c.more.c_str()), c.ok) << U8(c.path) << " + " << U8(c.more);
    EXPECT_EQ(U8(b.c_str()), U8(c.result));
  }
}

TEST(PathStringTest, PathCombine) {
  // A second part with its own drive replaces the first, while one that starts with a backslash
  // keeps only the drive. Either part may be null, but not both.
  struct Case {
    const char16_t* dir;
    const char16_t* file;
    std::u16string result;
  } cases[] = {{u"C:\\a", u"b.txt", u"C:\\a\\b.txt"}, {u"C:\\a\\", u"b\\c", u"C:\\a\\b\\c"},
               {u"C:\\a", u"D:\\x", u"D:\\x"},         {u"C:\\a\\b", u"\\x", u"C:\\x"},
               {u"C:\\a\\b", u"..\\..\\x", u"C:\\x"},  {nullptr, u"C:\\x", u"C:\\x"},
               {u"C:\\a", nullptr, u"C:\\a"},          {u"C:\\a\\.\\b\\..", u"", u"C:\\a"}};
  for (const auto& c : cases) {
    WCHAR out[MAX_PATH];
    EXPECT_EQ(PathCombineW(out, c.dir, c.file), out);
    EXPECT_EQ(U8(out), U8(c.result));
  }
  WCHAR out[MAX_PATH] = u"junk";
  EXPECT_EQ(PathCombineW(out, nullptr, nullptr), nullptr);
  // The buffer held junk, so this shows that failure empties it.
  EXPECT_EQ(out[0], 0);
  const std::u16string longName(300, u'x');
  EXPECT_EQ(PathCombineW(out, u"C:\\", longName.c_str()), nullptr);
}

TEST(PathStringTest, PathRemoveFileSpec) {
  struct Case {
    std::u16string path, result;
    BOOL removed;
  } cases[] = {{u"C:\\a\\b.txt", u"C:\\a", TRUE}, {u"C:\\a", u"C:\\", TRUE}, {u"C:\\", u"C:\\", FALSE},
               {u"C:\\a\\", u"C:\\a", TRUE},      {u"\\a", u"\\", TRUE},      {u"a", u"", TRUE},
               {u"", u"", FALSE}};
  for (const auto& c : cases) {
    std::u16string b = Buffer(c.path);
    EXPECT_EQ(PathRemoveFileSpecW(b.data()), c.removed) << U8(c.path);
    EXPECT_EQ(U8(b.c_str()), U8(c.result));
  }
}

TEST(PathStringTest, PathFindFileNameAndExtension) {
  // The dot in C:\a.d\b belongs to a folder and gives no extension. A closing backslash stays part
  // of the name, and a drive colon ends the folder part as a backslash does.
  struct Case {
    std::u16string path, name, extension;
  } cases[] = {{u"C:\\a\\b.txt", u"b.txt", u".txt"}, {u"C:\\a.d\\b", u"b", u""},
               {u"b.tar.gz", u"b.tar.gz", u".gz"},    {u"C:\\a\\", u"a\\", u""},
               {u"C:x.ini", u"x.ini", u".ini"},       {u"", u"", u""},
               {u"C:\\", u"C:\\", u""}};
  for (const auto& c : cases) {
    EXPECT_EQ(U8(PathFindFileNameW(c.path.c_str())), U8(c.name)) << U8(c.path);
    const WCHAR* ext = PathFindExtensionW(c.path.c_str());
    EXPECT_EQ(U8(ext), U8(c.extension)) << U8(c.path);
    if (c.extension.empty()) {
      // Without an extension the result points at the terminator, never null, so callers can read
      // it as an empty string.
      EXPECT_EQ(ext, c.path.c_str() + c.path.size());
    }
  }
}

TEST(PathStringTest, PathAddAndRemoveBackslash) {
  struct Case {
    std::u16string path, added, removed;
  } cases[] = {{u"C:\\a", u"C:\\a\\", u"C:\\a"}, {u"C:\\a\\", u"C:\\a\\", u"C:\\a"}, {u"C:\\", u"C:\\", u"C:\\"},
               {u"\\", u"\\", u"\\"},            {u"", u"", u""}};
  for (const auto& c : cases) {
    std::u16string b = Buffer(c.path);
    WCHAR* end = PathAddBackslashW(b.data());
    EXPECT_EQ(U8(b.c_str()), U8(c.added));
    EXPECT_EQ(end, b.data() + c.added.size());
    // The buffer is filled afresh because the add above may have changed it.
    b = Buffer(c.path);
    PathRemoveBackslashW(b.data());
    EXPECT_EQ(U8(b.c_str()), U8(c.removed));
  }
  // 259 characters and the terminator fill the buffer, leaving no room for a backslash.
  std::u16string full = Buffer(std::u16string(MAX_PATH - 1, u'x'));
  EXPECT_EQ(PathAddBackslashW(full.data()), nullptr);
  std::u16string b = Buffer(u"C:\\a\\");
  // The result points where the backslash stood, index 4 of C:\a\. With nothing to remove it
  // points at the last character, index 3 of C:\a.
  EXPECT_EQ(PathRemoveBackslashW(b.data()), b.data() + 4);
  b = Buffer(u"C:\\a");
  EXPECT_EQ(PathRemoveBackslashW(b.data()), b.data() + 3);
}

}  // namespace
