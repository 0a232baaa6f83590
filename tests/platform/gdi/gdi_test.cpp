// Drawing and bitmaps: selection rules, fills and copies clipped to the bitmaps, DIB section
// rows as a file stores them, icons blended by their alpha, and icon images decoded or refused.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/gdi/icon_image.h"
#include "platform/gdi/icon_image_builder.h"
#include "platform/module/icon.h"

namespace {

// Draws into memory bitmaps and reads the result back with GetPixel, through the bits of a DIB
// section or from decoded icon pixels. Dib makes such a section; its positive height means that
// the bottom row is stored first. Bitmaps must be selected into a memory DC to be drawn on and are
// deleted after that DC is gone or has another bitmap selected. The icon tests build images with
// BuildIconImage, decode or patch them, and turn them into icons that they destroy themselves.
HBITMAP Dib(int w, int h, WORD bits, void** out) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = bits;
  return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, out, nullptr, 0);
}

TEST(Gdi, ABitmapIsSelectedIntoOneDcAtATimeAndNotDeletedWhileSelected) {
  const HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  const HDC a = CreateCompatibleDC(screen);
  const HDC b = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  // The bitmap that was selected before is kept, because selecting it again is what frees the new
  // one for deletion.
  const HGDIOBJ stock = SelectObject(a, bitmap);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(a, stock), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(CreateCompatibleBitmap(screen, 0, 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  BITMAP bm;
  // The filler makes a write by the failing GetObjectW visible.
  std::memset(&bm, 0xEE, sizeof bm);
  EXPECT_EQ(GetObjectW(bitmap, sizeof bm, &bm), 0);  // deleted: the output is left as it was
  EXPECT_EQ(bm.bmWidth, static_cast<LONG>(0xEEEEEEEE));
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_FALSE(DeleteDC(screen));  // the screen's DC is released, not deleted
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(Gdi, FillsAndCopiesAreClippedAndDibRowsAreBottomUpAndPadded) {
  const HDC screen = GetDC(nullptr);
  const HDC source = CreateCompatibleDC(screen);
  const HBITMAP picture = CreateCompatibleBitmap(screen, 3, 2);
  SelectObject(source, picture);
  EXPECT_TRUE(PatBlt(source, 0, 0, 3, 1, WHITENESS));  // the top row only
  // The rectangle covers x 2 to 10 and y -5 to 3; within the 3 x 2 bitmap that leaves column 2 in
  // both rows. Black remains at (0, 1) and (1, 1).
  EXPECT_TRUE(PatBlt(source, 2, -5, 9, 9, WHITENESS));  // clipped to the right column
  EXPECT_EQ(GetPixel(source, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(GetPixel(source, 0, 1), 0u);
  EXPECT_EQ(GetPixel(source, 2, 1), 0x00FFFFFFu);
  EXPECT_EQ(GetPixel(source, 3, 0), CLR_INVALID);
  // SRCCOPY needs a source, which PatBlt does not have.
  EXPECT_FALSE(PatBlt(source, 0, 0, 1, 1, SRCCOPY));
  void* bits = nullptr;
  const HBITMAP dib = Dib(3, 2, 24, &bits);
  ASSERT_NE(bits, nullptr);
  const HDC target = CreateCompatibleDC(screen);
  SelectObject(target, dib);
  // The 5 x 5 copy is cut to the 3 x 2 pixels that both bitmaps have.
  EXPECT_TRUE(BitBlt(target, 0, 0, 5, 5, source, 0, 0, SRCCOPY));
  const auto* rows = static_cast<const BYTE*>(bits);
  // Row stride (3 x 3 + 3) = 12; the first stored row is the bottom one: black, black, white.
  const BYTE expected[24] = {0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0,
                             255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0};
  EXPECT_EQ(std::memcmp(rows, expected, sizeof expected), 0);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidthBytes, 12);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmBits, bits);
  // The refused depth also sets the output pointer to null, so the checks against the first
  // section's bits have to come before this call.
  EXPECT_EQ(Dib(3, 2, 16, &bits), nullptr);
  EXPECT_EQ(bits, nullptr);
  // The DCs go before the bitmaps selected into them, since a selected bitmap is not deleted.
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(picture);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
}

TEST(Gdi, IconsBlendByAlphaAndRecordsWithoutPixelsDoNotDraw) {
  zel::module::IconPixels pixels{2, 1, {0xFF0000FFu, 0x80FF0000u}};  // opaque blue; half red
  const HICON icon = zel::module::CreatePixelIcon(pixels);
  ASSERT_NE(icon, nullptr);
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 2);
  SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 4, 2, WHITENESS);
  // Each icon pixel becomes a 2 x 2 square: columns 0 and 1 are blue, 2 and 3 half red.
  ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 4, 2, 0, nullptr, DI_NORMAL));  // scaled to 4 x 2
  EXPECT_EQ(GetPixel(dc, 0, 1), 0x00FF0000u);  // COLORREF of blue
  // Alpha 0x80 is 128 of 255, so the white below keeps 127 (0x7F) in green and blue, while red
  // stays 255. A COLORREF has red in its lowest byte, unlike the icon's ARGB pixels.
  EXPECT_EQ(GetPixel(dc, 3, 0), 0x007F7FFFu);  // half red over white
  const HICON record = LoadIconW(nullptr, IDI_APPLICATION);
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, record, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  // A 2 x 2 icon needs four pixels and gets three.
  EXPECT_EQ(zel::module::CreatePixelIcon({2, 2, {1, 2, 3}}), nullptr);
  DeleteDC(dc);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
}

TEST(IconImage, EachDepthDecodesToItsColoursInsideTheBorder) {
  for (WORD bits : {WORD{8}, WORD{24}, WORD{32}}) {
    SCOPED_TRACE(bits);
    const std::vector<BYTE> image = zel::gdi::BuildIconImage({5, 4, bits, 0x123456});
    zel::module::IconPixels pixels;
    ASSERT_TRUE(zel::gdi::DecodeIconImage(image, &pixels));
    EXPECT_EQ(pixels.width, 5);
    EXPECT_EQ(pixels.height, 4);
    EXPECT_EQ(pixels.argb[0], 0xFF000000u | zel::gdi::kIconBorderColor);
    // Pixels are indexed as row * width + column. This is row 1, column 2, inside the border that
    // covers pixel 0.
    EXPECT_EQ(pixels.argb[1 * 5 + 2], 0xFF123456u);
    const HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, 10, 8, 0);
    zel::module::IconInfo info;
    ASSERT_TRUE(zel::module::DescribeIcon(icon, &info));
    EXPECT_EQ(info.cx, 10);
    // The 5 x 4 image was asked for at 10 x 8, so row 2, column 4 shows the source pixel of row 1,
    // column 2 checked above.
    EXPECT_EQ(info.pixels->argb[2 * 10 + 4], 0xFF123456u);
    DestroyIcon(icon);
  }
}

TEST(IconImage, MalformedImagesAreRefused) {
  const std::vector<BYTE> good = zel::gdi::BuildIconImage({4, 4, 32, 1});
  zel::module::IconPixels pixels;
  // Every shorter piece of a good image has to be refused, from the empty one to the one lacking
  // its last byte.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(zel::gdi::DecodeIconImage(std::span(good).first(cut), &pixels)) << cut;
  // Each patch changes one byte of the bitmap header. The numbers are stored low byte first, so
  // one byte is enough. The stored height counts the colour rows and the mask rows, 8 for this 4 x
  // 4 image, so 7 cannot be halved.
  struct Patch {
    const char* what;
    size_t at;
    BYTE value;
  } patches[] = {{"zero width", 4, 0}, {"odd stored height", 8, 7}, {"two planes", 12, 2},
                 {"16 bits", 14, 16},  {"compressed", 16, 1},       {"header past the end", 0, 0xF0}};
  for (const auto& p : patches) {
    std::vector<BYTE> bad = good;
    bad[p.at] = p.value;
    EXPECT_FALSE(zel::gdi::DecodeIconImage(bad, &pixels)) << p.what;
  }
  const BYTE png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_FALSE(zel::gdi::DecodeIconImage(png, &pixels));
  // The image itself is good, so it is the version argument that is refused, as a bad parameter;
  // unusable image bytes give ERROR_INVALID_DATA below.
  EXPECT_EQ(CreateIconFromResourceEx(good.data(), static_cast<DWORD>(good.size()), TRUE, 0x00020000, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateIconFromResource(png, sizeof png, TRUE, 0x00030000), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST(IconImage, IconInfoGivesBitmapsOfTheIconsSize) {
  const std::vector<BYTE> image = zel::gdi::BuildIconImage({24, 24, 32, 0x00FF00});
  const HICON icon = CreateIconFromResource(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  ASSERT_NE(GetObjectW(info.hbmColor, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 24);
  EXPECT_EQ(bm.bmHeight, 24);
  // GetIconInfo hands both bitmaps to the caller, who deletes them apart from the icon.
  EXPECT_TRUE(DeleteObject(info.hbmColor));
  EXPECT_TRUE(DeleteObject(info.hbmMask));
  DestroyIcon(icon);
  EXPECT_FALSE(GetIconInfo(icon, &info));
}

}  // namespace
