// Building icon images and group directories byte by byte (little-endian fields).
#include "package/resource_library/icon_image.h"

#include "package/resource_library/little_endian.h"

namespace zel::package {

namespace {

// Serialises square 32-bit icons to bytes: one function emits an image, the other the directory
// that finds images by id. Both take the length from ImageBytes, so the size in a directory entry
// equals that of the image built from the same spec. The caller must store the images under
// consecutive ids, in the order of the list given to BuildIconGroup, or entries would point at the
// wrong image.
constexpr WORD kBitsPerPixel = 32;
constexpr DWORD kBorderColor = 0x00202020;


// The mask has one bit per pixel and each row is padded to a whole 32-bit unit: sizes 16 and 32
// both take 4 bytes, size 33 would take 8.
size_t MaskRowBytes(int size) { return ((static_cast<size_t>(size) + 31) / 32) * 4; }

// Header, colour pixels and mask together: size 16 gives 40 + 1024 + 64 = 1128 bytes.
size_t ImageBytes(int size) {
  const auto n = static_cast<size_t>(size);
  return kBitmapInfoHeaderBytes + n * n * 4 + MaskRowBytes(size) * n;
}

}  // namespace

std::vector<BYTE> BuildIconImage(const IconImageSpec& spec) {
  const int n = spec.size;
  std::vector<BYTE> out;
  out.reserve(ImageBytes(n));
  PutDword(out, kBitmapInfoHeaderBytes);
  PutDword(out, static_cast<DWORD>(n));
  // The height covers both bitmaps, so a 16-pixel icon records 32 here but 16 as its width.
  PutDword(out, static_cast<DWORD>(2 * n));  // colour rows and mask rows
  PutWord(out, 1);                           // planes
  PutWord(out, kBitsPerPixel);
  PutDword(out, 0);  // no compression
  // Counts the pixel data without the header, 1128 - 40 = 1088 for size 16.
  PutDword(out, static_cast<DWORD>(ImageBytes(n) - kBitmapInfoHeaderBytes));
  for (int i = 0; i < 4; ++i) PutDword(out, 0);  // resolution and palette: none
  // The format stores the bottom row first; counting from the top gives the same bytes because the
  // picture is symmetric.
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      const DWORD rgb = border ? kBorderColor : spec.color;
      out.push_back(static_cast<BYTE>(rgb & 0xFF));          // blue
      out.push_back(static_cast<BYTE>((rgb >> 8) & 0xFF));   // green
      out.push_back(static_cast<BYTE>((rgb >> 16) & 0xFF));  // red
      out.push_back(0xFF);                                   // alpha
    }
  }
  // A zero mask bit keeps the colour pixel; the mask must still be present because the doubled
  // height promises it.
  out.insert(out.end(), MaskRowBytes(n) * static_cast<size_t>(n), 0);  // every pixel opaque
  return out;
}

std::vector<BYTE> BuildIconGroup(const std::vector<IconImageSpec>& images, WORD firstImageId) {
  std::vector<BYTE> out;
  PutWord(out, 0);  // reserved
  PutWord(out, 1);  // icons, not cursors
  PutWord(out, static_cast<WORD>(images.size()));
  WORD id = firstImageId;
  for (const auto& image : images) {
    // The field is one byte, so 256 does not fit and is written as 0, which readers take as 256.
    out.push_back(static_cast<BYTE>(image.size >= 256 ? 0 : image.size));
    out.push_back(static_cast<BYTE>(image.size >= 256 ? 0 : image.size));
    out.push_back(0);  // colour count: not a palette image
    out.push_back(0);
    PutWord(out, 1);
    PutWord(out, kBitsPerPixel);
    PutDword(out, static_cast<DWORD>(ImageBytes(image.size)));
    // Ids follow the list order; a WORD wraps to 0 after 65535, so firstImageId must leave room
    // for the whole list.
    PutWord(out, id++);
  }
  return out;
}

}  // namespace zel::package
