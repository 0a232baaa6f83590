// The decoder library: start-up counting, the decoder list with its MIME types, and loading
// pictures from files.
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/file/sandbox.h"
#include "tests/platform/gdiplus/sample_images.h"

namespace {

using namespace Gdiplus;

// Exercises the decoder calls against files in a sandbox, where a file written as p/ok.png is
// opened as C:\p\ok.png. The fixture starts the library after the sandbox is set up and shuts it
// down before the sandbox is torn down, so its tests run with one live start-up. The last test
// stands outside the fixture because it needs a library that has not been started, and it handles
// its own tokens.
class GdiplusTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
  }
  void TearDown() override {
    GdiplusShutdown(m_token);
    SandboxTest::TearDown();
  }
  ULONG_PTR m_token = 0;
};

TEST_F(GdiplusTest, DecodersListTheirMimeTypes) {
  UINT count = 0;
  UINT size = 0;
  ASSERT_EQ(GetImageDecodersSize(&count, &size), Ok);
  ASSERT_EQ(count, 5u);
  // The size is in bytes for the whole list, and decoders points into this buffer, so the buffer
  // has to outlive its use.
  std::vector<BYTE> buffer(size);
  auto* decoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  // One byte too few is refused outright rather than filled with a shorter list.
  EXPECT_EQ(GetImageDecoders(count, size - 1, decoders), InvalidParameter);
  ASSERT_EQ(GetImageDecoders(count, size, decoders), Ok);
  std::vector<std::u16string> types;
  for (UINT i = 0; i < count; ++i) types.emplace_back(decoders[i].MimeType);
  EXPECT_EQ(types,
            (std::vector<std::u16string>{u"image/bmp", u"image/jpeg", u"image/gif", u"image/tiff", u"image/png"}));
}

TEST_F(GdiplusTest, PicturesLoadWithTheirSizeAndOtherFilesDoNot) {
  WriteHostFile("p/ok.png", gdiplus_test::kPng3x2);
  WriteHostFile("p/text.png", "not a picture");
  WriteHostFile("p/empty.png", "");
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(u"C:\\p\\ok.png", &image), Ok);
  UINT width = 0;
  UINT height = 0;
  EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
  EXPECT_EQ(GdipGetImageHeight(image, &height), Ok);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(GdipDisposeImage(image), Ok);
  EXPECT_EQ(GdipLoadImageFromFile(u"C:\\p\\text.png", &image), UnknownImageFormat);
  // image still held the pointer disposed of above, so null here shows that a failed load clears
  // the output.
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(GdipLoadImageFromFile(u"C:\\p\\empty.png", &image), UnknownImageFormat);
  // A path that cannot be opened as a file gives Win32Error; a file that opens but holds no known
  // picture gives UnknownImageFormat.
  EXPECT_EQ(GdipLoadImageFromFile(u"C:\\p\\missing.png", &image), Win32Error);
  EXPECT_EQ(GdipLoadImageFromFile(u"C:\\p", &image), Win32Error) << "a folder";
}

TEST(Gdiplus, NothingWorksBeforeStartUpOrForAnotherVersion) {
  GpImage* image = nullptr;
  EXPECT_EQ(GdipLoadImageFromFile(u"C:\\x.png", &image), GdiplusNotInitialized);
  UINT count = 0;
  UINT size = 0;
  EXPECT_EQ(GetImageDecodersSize(&count, &size), GdiplusNotInitialized);
  GdiplusStartupInput input;
  input.GdiplusVersion = 2;
  ULONG_PTR token = 0;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
  // Start-ups are counted: the library works until the last one is shut down.
  input.GdiplusVersion = 1;
  ULONG_PTR first = 0;
  ULONG_PTR second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  GdiplusShutdown(first);
  // Two start-ups less one valid shutdown leave one. Ending the same token again, or an unknown
  // one, must not lower that count.
  GdiplusShutdown(first);
  GdiplusShutdown(12345);
  EXPECT_EQ(GetImageDecodersSize(&count, &size), Ok) << "only a live token ends a start-up";
  GdiplusShutdown(second);
  EXPECT_EQ(GetImageDecodersSize(&count, &size), GdiplusNotInitialized);
}

}  // namespace
