// The picture headers the decoders recognise, and the cut, inconsistent and empty ones they
// refuse.
#include "platform/gdiplus/image_header.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/gdiplus/sample_images.h"

namespace {

using zel::gdiplus::ImageFormat;
using namespace gdiplus_test;

// Hands byte strings built in memory to ReadImageHeader, which answers with a format and size or
// with an empty optional. One test walks through well-formed headers of each format, the other
// through damaged ones, and both name the failing row through its what text. The bytes are passed
// as pointer and length, so embedded NULs count as data.
std::optional<zel::gdiplus::ImageHeader> Read(const std::string& bytes) {
  return zel::gdiplus::ReadImageHeader({reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()});
}

TEST(ImageHeader, EachFormatGivesItsSize) {
  struct Case {
    const char* what;
    std::string bytes;
    ImageFormat format;
    UINT width;
    UINT height;
  };
  // The explicit lengths keep the NUL bytes in the literals. The width is a four-byte value,
  // 0x012C = 300; the height is a two-byte value, 0x00C8 = 200, placed at the start of its
  // four-byte field.
  const std::string bigEndianTiff = std::string("MM\0*\0\0\0\x08\0\x02", 10) +
                                    std::string("\x01\x00\x00\x04\x00\x00\x00\x01\x00\x00\x01\x2C", 12) +
                                    std::string("\x01\x01\x00\x03\x00\x00\x00\x01\x00\xC8\x00\x00", 12);
  for (const Case& c :
       {Case{"png", kPng3x2, ImageFormat::Png, 3, 2}, Case{"gif", Gif(640, 480), ImageFormat::Gif, 640, 480},
        Case{"bmp", Bmp(5, 7), ImageFormat::Bmp, 5, 7}, Case{"top-down bmp", Bmp(5, -7), ImageFormat::Bmp, 5, 7},
        Case{"jpeg", Jpeg(1024, 768), ImageFormat::Jpeg, 1024, 768},
        Case{"tiff", TiffLittleEndian(9, 4), ImageFormat::Tiff, 9, 4},
        Case{"big-endian tiff", bigEndianTiff, ImageFormat::Tiff, 300, 200}}) {
    const auto header = Read(c.bytes);
    // This has to be fatal, since the lines below dereference the optional.
    ASSERT_TRUE(header.has_value()) << c.what;
    EXPECT_EQ(header->format, c.format) << c.what;
    EXPECT_EQ(header->width, c.width) << c.what;
    EXPECT_EQ(header->height, c.height) << c.what;
  }
}

TEST(ImageHeader, BrokenOrUnknownContentsAreRefused) {
  std::string badCheck = kPng3x2;
  badCheck[20] = '\x04';  // the width changed under its check value
  std::string jpegScanFirst = std::string("\xFF\xD8\xFF\xDA", 4) + Be16(4) + "xx";
  // The segment claims 200 bytes but only five follow.
  std::string jpegOverrun = std::string("\xFF\xD8\xFF\xE0", 4) + Be16(200) + "short";
  std::string tiffPastEnd = std::string("II*\0", 4) + Le32(4000);
  // The directory announces 20 entries of 12 bytes each, and only one is there.
  std::string tiffEntriesCut = std::string("II*\0", 4) + Le32(8) + Le16(20) + std::string(12, '\0');
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The PNG cut at 20 bytes ends after its width and before its height: 8 signature, 4 length, 4
  // type and 4 width bytes. The BMP cut at 20 ends inside its width, which starts at byte 18.
  for (const Case& c : {Case{"text named like a picture", "just some text"}, Case{"empty", ""},
                        Case{"png cut in its header", kPng3x2.substr(0, 20)}, Case{"png check value", badCheck},
                        Case{"gif of width 0", Gif(0, 5)}, Case{"bmp of height 0", Bmp(4, 0)},
                        Case{"bmp cut", Bmp(4, 4).substr(0, 20)}, Case{"jpeg scan before frame", jpegScanFirst},
                        Case{"jpeg segment past the end", jpegOverrun}, Case{"jpeg frame of width 0", Jpeg(0, 10)},
                        Case{"tiff directory past the end", tiffPastEnd}, Case{"tiff entries cut", tiffEntriesCut},
                        Case{"tiff without sizes", std::string("II*\0", 4) + Le32(8) + Le16(0)}}) {
    EXPECT_FALSE(Read(c.bytes).has_value()) << c.what;
  }
}

}  // namespace
