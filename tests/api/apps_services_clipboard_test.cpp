// Pictures on the clipboard: a file list whose files all load as pictures, a list with one
// that does not, no list at all, and malformed or over-long drops.
#include "api/apps_services_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/drop_files.h"
#include "tests/core/core_services_fixture.h"
#include "tests/platform/gdiplus/sample_images.h"

namespace {

// Puts file lists and raw blocks on the clipboard and checks when ZELAPPS_IsClipboardImageFiles
// accepts them. SetUp clears the clipboard, registers content types for three extensions and
// writes two real pictures and two text files, which the tests name as C:\pics paths. The tests
// cover the accepted list, well-formed lists that must be refused, and clipboards with no list or
// a damaged one. In each refusal the caller's vector has to stay empty.
class ClipboardImagesTest : public core_test::CoreServicesFixture {
 protected:
  void SetUp() override {
    CoreServicesFixture::SetUp();
    zel::clipboard::ResetClipboard();
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_CLASSES_ROOT\\.png]\n\"Content Type\"=\"image/png\"\n"
                                "[HKEY_CLASSES_ROOT\\.gif]\n\"Content Type\"=\"image/gif\"\n"
                                "[HKEY_CLASSES_ROOT\\.txt]\n\"Content Type\"=\"text/plain\"\n"),
              0u);
    WriteHostFile("pics/a.png", gdiplus_test::kPng3x2);
    WriteHostFile("pics/b.gif", gdiplus_test::Gif(4, 4));
    // Has a picture's extension and registered type but text inside, so a check of the name alone
    // would wrongly accept it.
    WriteHostFile("pics/fake.png", "text");
    WriteHostFile("pics/notes.txt", "text");
  }
  void TearDown() override {
    zel::clipboard::ResetClipboard();
    CoreServicesFixture::TearDown();
  }
};

TEST_F(ClipboardImagesTest, AListOfPicturesIsAppended) {
  ASSERT_TRUE(zel::clipboard::PutFilesOnClipboard({u"C:\\pics\\a.png", u"C:\\pics\\b.gif"}));
  // The entry already present shows that the function adds to the caller's list and does not
  // replace it.
  std::vector<WString> files{u"kept"};
  EXPECT_TRUE(ZELAPPS_IsClipboardImageFiles(&files));
  EXPECT_EQ(files, (std::vector<WString>{u"kept", u"C:\\pics\\a.png", u"C:\\pics\\b.gif"}));
  EXPECT_TRUE(ZELAPPS_IsClipboardImageFiles(nullptr)) << "the list is optional";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP)) << "the clipboard keeps its list";
}

TEST_F(ClipboardImagesTest, AnythingButPicturesOnlyIsNo) {
  // 8 characters of folder, 260 of name and 4 of extension make 272, above MAX_PATH.
  const std::u16string tooLong = u"C:\\pics\\" + std::u16string(MAX_PATH, u'x') + u".png";
  struct Case {
    const char* what;
    std::vector<std::u16string> files;
  };
  // The first case puts a good picture before the text file, so it also shows that nothing is
  // appended before the whole list has passed. The over-full list repeats a valid picture, which
  // leaves the count as the only reason to refuse it.
  for (const Case& c : {Case{"a text file", {u"C:\\pics\\a.png", u"C:\\pics\\notes.txt"}},
                        Case{"text named like a picture", {u"C:\\pics\\fake.png"}},
                        Case{"a missing file", {u"C:\\pics\\gone.png"}}, Case{"a path too long", {tooLong}},
                        Case{"more files than a list may hold",
                             std::vector<std::u16string>(APPS_CLIPBOARD_MAX_FILES + 1, u"C:\\pics\\a.png")},
                        Case{"an empty list", {}}}) {
    ASSERT_TRUE(zel::clipboard::PutFilesOnClipboard(c.files));
    std::vector<WString> files;
    EXPECT_FALSE(ZELAPPS_IsClipboardImageFiles(&files)) << c.what;
    EXPECT_TRUE(files.empty()) << c.what << ": nothing appended";
  }
}

TEST_F(ClipboardImagesTest, NoFileListOrAMalformedOneIsNo) {
  std::vector<WString> files;
  EXPECT_FALSE(ZELAPPS_IsClipboardImageFiles(&files)) << "an empty clipboard";
  ASSERT_TRUE(zel::clipboard::PutBytesOnClipboard(CF_TEXT, {'h', 'i', 0}));
  EXPECT_FALSE(ZELAPPS_IsClipboardImageFiles(&files)) << "text only";

  std::vector<BYTE> block = zel::clipboard::DropFilesBlock({u"C:\\pics\\a.png"});
  // In a wide-character list 4 bytes are two characters: the terminator of the path and the extra
  // one that closes the list.
  block.resize(block.size() - 4);  // the list loses its ending
  ASSERT_TRUE(zel::clipboard::PutBytesOnClipboard(CF_HDROP, block));
  EXPECT_FALSE(ZELAPPS_IsClipboardImageFiles(&files)) << "a list that does not end";
  // Built afresh, since the block above has lost its end and would be refused for that alone.
  block = zel::clipboard::DropFilesBlock({u"C:\\pics\\a.png"});
  const DWORD farAway = 0x7FFFFFFF;
  // A DROPFILES block begins with the offset of its file list, so overwriting the first four bytes
  // points the list far outside the block.
  std::memcpy(block.data(), &farAway, sizeof farAway);
  ASSERT_TRUE(zel::clipboard::PutBytesOnClipboard(CF_HDROP, block));
  EXPECT_FALSE(ZELAPPS_IsClipboardImageFiles(&files)) << "a list offset past the block";
  EXPECT_TRUE(files.empty());
}

}  // namespace
