// _wfullpath (a wildcard last name kept as written) and _wsplitpath's parts and bounds.
#include "platform/file/crt_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file/current_directory.h"
#include "platform/text/utf.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Checks how paths are completed and taken apart in the manner of the C runtime. The _wfullpath
// tests need a sandbox, because relative names are resolved against the current directory, set to
// C:\work by the fixture. The split tests work on text alone and so run without it. In both groups
// buffers are filled beforehand, so that a failure can be seen to empty them.
class CrtPathTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Writing the file also creates the folders, and C:\work has to exist before it can become the
    // current directory.
    WriteHostFile("work/sub/x.txt", "x");
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
  }
};

TEST_F(CrtPathTest, FullPathResolvesFoldersAndKeepsAPatternLastName) {
  // The third row turns slashes round and folds "sub/.." away but keeps the question mark.
  // "C:*.vcf" has a drive and no root, so it starts from the current directory. Three steps up
  // from C:\work would pass the root, and a bar is not allowed in a name; both give no path.
  struct Case {
    const char16_t* relative;
    const char16_t* full;  // nullptr: no full path
  } cases[] = {
      {u"*.txt", u"C:\\work\\*.txt"},
      {u"sub\\*", u"C:\\work\\sub\\*"},
      {u"sub/../sub/?.txt", u"C:\\work\\sub\\?.txt"},
      {u"C:\\a\\b\\..\\*.*", u"C:\\a\\*.*"},
      {u"C:*.vcf", u"C:\\work\\*.vcf"},
      {u"sub\\x.txt", u"C:\\work\\sub\\x.txt"},
      {u"..\\..\\..\\x", nullptr},
      {u"bad|name\\*", nullptr},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    WCHAR out[MAX_PATH] = u"untouched";
    WCHAR* result = _wfullpath(out, c.relative, MAX_PATH);
    if (c.full == nullptr) {
      EXPECT_EQ(result, nullptr) << text::Utf16ToUtf8(c.relative);
      EXPECT_EQ(out[0], 0);
    } else {
      ASSERT_EQ(result, out) << text::Utf16ToUtf8(c.relative);
      EXPECT_EQ(std::u16string(out), c.full);
    }
  }
}

TEST_F(CrtPathTest, FullPathThatDoesNotFitOrIsAllocated) {
  WCHAR small[8] = u"x";
  // The result C:\work\sub\* needs 13 characters and a terminator, more than the 8 available.
  EXPECT_EQ(_wfullpath(small, u"sub\\*", std::size(small)), nullptr);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(_wfullpath(small, nullptr, std::size(small)), nullptr);
  // With no buffer the function allocates the result, whatever the size argument of 0 says, and
  // the caller frees it.
  WCHAR* allocated = _wfullpath(nullptr, u"sub\\*", 0);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::u16string(allocated), u"C:\\work\\sub\\*");
  std::free(allocated);
}

TEST(SplitPathTest, PartsOfPaths) {
  // The extension starts at the last dot of the last name, so ".profile" is all extension, while
  // the dot in "dir.d/" belongs to the folder. Separators stay as written.
  struct Case {
    const char16_t* path;
    const char16_t *drive, *dir, *fname, *ext;
  } cases[] = {
      {u"C:\\a\\b\\name.tar.gz", u"C:", u"\\a\\b\\", u"name.tar", u".gz"},
      {u"name", u"", u"", u"name", u""},
      {u".profile", u"", u"", u"", u".profile"},
      {u"dir.d/file", u"", u"dir.d/", u"file", u""},
      {u"D:rel.txt", u"D:", u"", u"rel", u".txt"},
      {u"C:\\folder\\", u"C:", u"\\folder\\", u"", u""},
  };
  for (const auto& c : cases) {
    WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _wsplitpath(c.path, drive, dir, fname, ext);
    EXPECT_EQ(std::u16string(drive), c.drive) << text::Utf16ToUtf8(c.path);
    EXPECT_EQ(std::u16string(dir), c.dir) << text::Utf16ToUtf8(c.path);
    EXPECT_EQ(std::u16string(fname), c.fname) << text::Utf16ToUtf8(c.path);
    EXPECT_EQ(std::u16string(ext), c.ext) << text::Utf16ToUtf8(c.path);
  }
}

TEST(SplitPathTest, PartTooLongOrBadArgumentsEmptyEveryBuffer) {
  WCHAR fname[4] = u"old", ext[8] = u"old";
  // "longname" does not fit in 4 units. The extension would fit in its own buffer, but it is
  // emptied too, so no half result is left.
  EXPECT_EQ(_wsplitpath_s(u"C:\\longname.txt", nullptr, 0, nullptr, 0, fname, std::size(fname), ext, std::size(ext)),
            ERANGE);
  EXPECT_EQ(fname[0], 0);
  EXPECT_EQ(ext[0], 0);
  // Longer than _MAX_FNAME, which shows that the call without sizes is bounded as well.
  std::u16string longName(300, u'n');
  WCHAR title[_MAX_FNAME] = u"old";
  _wsplitpath(longName.c_str(), nullptr, nullptr, title, nullptr);
  EXPECT_EQ(title[0], 0);
  EXPECT_EQ(_wsplitpath_s(nullptr, nullptr, 0, nullptr, 0, fname, std::size(fname), nullptr, 0), EINVAL);
  // A null buffer must come with size 0; a size of 3 contradicts it.
  EXPECT_EQ(_wsplitpath_s(u"a.b", nullptr, 3, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
}

}  // namespace
}  // namespace zel::file
