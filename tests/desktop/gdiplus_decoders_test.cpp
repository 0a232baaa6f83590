// The image-decoder test: MIME types of the decoders, the content type registered for a
// file's extension, and loading the file.
#include "desktop/gdiplus_decoders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/registry/test_registry.h"
#include "tests/platform/file/sandbox.h"
#include "tests/platform/gdiplus/sample_images.h"

namespace {

// Sets up files whose registered content type and actual contents agree or disagree, so that each
// of the two conditions can fail on its own.
class GdiPlusDecodersTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // The .JPG key and its type are in capitals while the file is shot.jpg, so that case must not
    // matter. The .raw key has no content type, and the .bin key has one that is a number.
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_CLASSES_ROOT\\.png]\n\"Content Type\"=\"image/png\"\n"
                                "[HKEY_CLASSES_ROOT\\.JPG]\n\"Content Type\"=\"IMAGE/JPEG\"\n"
                                "[HKEY_CLASSES_ROOT\\.txt]\n\"Content Type\"=\"text/plain\"\n"
                                "[HKEY_CLASSES_ROOT\\.raw]\n"
                                "[HKEY_CLASSES_ROOT\\.bin]\n\"Content Type\"=dword:00000001\n"),
              0u);
    WriteHostFile("p/photo.png", gdiplus_test::kPng3x2);
    WriteHostFile("p/note.png", "a text file named like a picture");
    // Real PNG data under three other extensions: when these are refused, the content type is the
    // reason and not the contents.
    WriteHostFile("p/picture.txt", gdiplus_test::kPng3x2);
    WriteHostFile("p/picture.raw", gdiplus_test::kPng3x2);
    WriteHostFile("p/picture.bin", gdiplus_test::kPng3x2);
    WriteHostFile("p/shot.jpg", gdiplus_test::Jpeg(8, 8));
    // Writing a file inside it creates a folder named folder.png, whose extension does have an
    // image content type.
    WriteHostFile("p/folder.png/inside", "");
  }

  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(GdiPlusDecodersTest, MimeTypesOfTheDecodersMatchIgnoringCase) {
  const CZelGdiPlusDecoders decoders;
  EXPECT_TRUE(decoders.IsMimeTypeSupported(u"image/png"));
  EXPECT_TRUE(decoders.IsMimeTypeSupported(u"Image/JPEG"));
  // A narrow string selects the other overload, which must give the same kind of answer.
  EXPECT_TRUE(decoders.IsMimeTypeSupported("image/gif"));
  EXPECT_FALSE(decoders.IsMimeTypeSupported(u"text/plain"));
  EXPECT_FALSE(decoders.IsMimeTypeSupported(u""));
  // The cast picks the wide overload, as a bare nullptr would fit both. Null is answered like an
  // unknown type.
  EXPECT_FALSE(decoders.IsMimeTypeSupported(static_cast<LPCWSTR>(nullptr)));
}

TEST_F(GdiPlusDecodersTest, TheListLivesAsLongAsAnyObject) {
  auto first = std::make_unique<CZelGdiPlusDecoders>();
  const CZelGdiPlusDecoders second;
  // Destroying the object that was created first must not take the decoder list from the one still
  // in use.
  first.reset();
  EXPECT_TRUE(second.IsMimeTypeSupported(u"image/bmp"));
}

TEST_F(GdiPlusDecodersTest, AFileIsAnImageByItsContentTypeAndItsContents) {
  struct Case {
    const char16_t* path;
    BOOL expected;
  };
  const CZelGdiPlusDecoders decoders;
  // For missing.png the type is right but there is no file, photo has no extension to look up, and
  // *.png is not expanded to a matching file.
  for (const Case& c :
       {Case{u"C:\\p\\photo.png", TRUE}, Case{u"C:\\p\\shot.jpg", TRUE},
        Case{u"C:\\p\\note.png", FALSE} /* contents are no picture */,
        Case{u"C:\\p\\picture.txt", FALSE} /* text content type */,
        Case{u"C:\\p\\picture.raw", FALSE} /* no content type */,
        Case{u"C:\\p\\picture.bin", FALSE} /* content type is no text */, Case{u"C:\\p\\missing.png", FALSE},
        Case{u"C:\\p\\photo", FALSE}, Case{u"C:\\p\\*.png", FALSE}}) {
    EXPECT_EQ(decoders.IsImageFile(c.path), c.expected)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  }
  EXPECT_TRUE(decoders.IsImageFile("C:\\p\\photo.png"));
  // The cast selects the narrow overload; a null path is simply no image.
  EXPECT_FALSE(decoders.IsImageFile(static_cast<LPCSTR>(nullptr)));
}

TEST_F(GdiPlusDecodersTest, WithTheSizeAskedAFolderIsNoImageAndAFileGivesItsSize) {
  const CZelGdiPlusDecoders decoders;
  DWORD size = 0;
  EXPECT_TRUE(decoders.IsImageFile(u"C:\\p\\photo.png", &size));
  EXPECT_EQ(size, gdiplus_test::kPng3x2.size());
  // A marker value: the failed call below must leave the caller's size as it was, so 7 has to
  // remain.
  size = 7;
  EXPECT_FALSE(decoders.IsImageFile(u"C:\\p\\folder.png", &size));
  EXPECT_EQ(size, 7u);
}

TEST_F(GdiPlusDecodersTest, AContentTypeLongerThanItsBufferIsNone) {
  const std::string longType(600, 'a');
  ASSERT_EQ(m_registry.Import(
                "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\.png]\n\"Content Type\"=\"image/png" +
                longType + "\"\n"),
            0u);
  const CZelGdiPlusDecoders decoders;
  // The file holds a real PNG, so the refusal comes from the content type that could not be read.
  EXPECT_FALSE(decoders.IsImageFile(u"C:\\p\\photo.png"));
}

}  // namespace
