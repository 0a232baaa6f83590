// Icon image decoding with every length checked before it is read.
#include "platform/gdi/icon_image.h"

#include <cstring>

#include "platform/gdi/gdi.h"

namespace zel::gdi {
namespace {

// Checks an icon's bitmap and expands it to 32-bit ARGB pixels, top row first. ReadIconImageHeader
// proves that the header, palette, colour rows and mask rows fit in the buffer, and
// DecodeIconImage computes the same layout again and indexes it on the strength of that proof, so
// the two must change together. Rows of both kinds are padded to 4 bytes: 33 pixels at 1 bit give
// 64 / 32 * 4 = 8 bytes.
size_t RowBytes(size_t width, size_t bits) { return (width * bits + 31) / 32 * 4; }

DWORD ReadDword(std::span<const BYTE> b, size_t at) {
  // Copied rather than read through a cast pointer, since the span may start at any alignment.
  DWORD v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

}  // namespace

bool ReadIconImageHeader(std::span<const BYTE> image, IconImageHeader* header) {
  if (image.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, image.data(), sizeof bih);
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biSize > image.size() || bih.biCompression != BI_RGB) return false;
  // The stored height counts colour and mask rows together, so a 32-pixel icon stores 64 and an
  // odd value is refused. Negative heights fail here too, which lets the decoder assume bottom-up
  // rows.
  if (bih.biWidth < 1 || bih.biWidth > kMaxIconSide || bih.biHeight < 2 || bih.biHeight > 2 * kMaxIconSide ||
      bih.biHeight % 2 != 0 || bih.biPlanes != 1)
    return false;
  const WORD bits = bih.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  IconImageHeader h;
  h.width = bih.biWidth;
  h.height = bih.biHeight / 2;
  h.bitCount = bits;
  h.planes = bih.biPlanes;
  if (bits <= 8) {
    const size_t most = size_t{1} << bits;
    // A count of 0 stands for the full palette, such as 16 entries at 4 bits.
    h.paletteEntries = bih.biClrUsed != 0 ? bih.biClrUsed : most;
    if (h.paletteEntries > most) return false;
  } else if (bih.biClrUsed != 0 && bih.biClrUsed > 256) {
    return false;
  } else {
    // Pixels above 8 bits do not use a palette, but one that is present still pushes the colour
    // rows back, so its length is kept.
    h.paletteEntries = bih.biClrUsed;
  }
  h.colorRowBytes = RowBytes(static_cast<size_t>(h.width), bits);
  h.maskRowBytes = RowBytes(static_cast<size_t>(h.width), 1);
  // A 16 by 16 image at 32 bits needs 40 + 0 + (64 + 4) * 16 = 1128 bytes. The limits on sides and
  // palette keep the added terms small.
  const size_t needed = bih.biSize + h.paletteEntries * sizeof(RGBQUAD) +
                        (h.colorRowBytes + h.maskRowBytes) * static_cast<size_t>(h.height);
  if (needed > image.size()) return false;
  *header = h;
  return true;
}

bool DecodeIconImage(std::span<const BYTE> image, module::IconPixels* pixels) {
  IconImageHeader h;
  if (!ReadIconImageHeader(image, &h)) return false;
  // The palette starts after biSize bytes, which can be more than sizeof(BITMAPINFOHEADER).
  const size_t headerBytes = ReadDword(image, 0);
  const size_t palette = headerBytes;
  const size_t colors = palette + h.paletteEntries * sizeof(RGBQUAD);
  const size_t mask = colors + h.colorRowBytes * static_cast<size_t>(h.height);
  module::IconPixels out;
  out.width = h.width;
  out.height = h.height;
  out.argb.resize(static_cast<size_t>(h.width) * static_cast<size_t>(h.height));
  bool anyAlpha = false;
  for (int y = 0; y < h.height; ++y) {
    // Output row 0 comes from the last stored row, in the colours and the mask alike.
    const size_t row = colors + static_cast<size_t>(h.height - 1 - y) * h.colorRowBytes;
    const size_t maskRow = mask + static_cast<size_t>(h.height - 1 - y) * h.maskRowBytes;
    for (int x = 0; x < h.width; ++x) {
      const auto ux = static_cast<size_t>(x);
      DWORD rgb = 0;
      BYTE alpha = 0xFF;
      if (h.bitCount <= 8) {
        const size_t bitAt = ux * h.bitCount;
        const BYTE byte = image[row + bitAt / 8];
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bitAt 12, so byte 1
        // and shift 8 - 4 - 4 = 0, the low half.
        const unsigned shift = 8 - h.bitCount - (bitAt % 8);
        const size_t index = (byte >> shift) & ((1u << h.bitCount) - 1);
        // A palette may be shorter than the index range; an index past it stays black instead of
        // taking colour row bytes for a palette entry.
        if (index < h.paletteEntries) {
          const size_t at = palette + index * sizeof(RGBQUAD);
          rgb = DWORD{image[at + 2]} << 16 | DWORD{image[at + 1]} << 8 | image[at];
        }
      } else {
        const size_t at = row + ux * (h.bitCount / 8);
        rgb = DWORD{image[at + 2]} << 16 | DWORD{image[at + 1]} << 8 | image[at];
        if (h.bitCount == 32) {
          alpha = image[at + 3];
          anyAlpha = anyAlpha || alpha != 0;
        }
      }
      const bool transparent = (image[maskRow + ux / 8] >> (7 - ux % 8)) & 1;
      const BYTE maskAlpha = transparent ? 0 : 0xFF;
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(h.width) + ux] =
          DWORD{h.bitCount == 32 ? alpha : maskAlpha} << 24 | rgb;
    }
  }
  // A 32-bit image whose alpha channel is empty uses its mask, as the older formats do.
  if (h.bitCount == 32 && !anyAlpha) {
    // This needs a second pass because only after the last pixel is it known that no alpha was
    // set. The colours stay and just the top byte is replaced.
    for (int y = 0; y < h.height; ++y) {
      const size_t maskRow = mask + static_cast<size_t>(h.height - 1 - y) * h.maskRowBytes;
      for (int x = 0; x < h.width; ++x) {
        const auto ux = static_cast<size_t>(x);
        const bool transparent = (image[maskRow + ux / 8] >> (7 - ux % 8)) & 1;
        DWORD& p = out.argb[static_cast<size_t>(y) * static_cast<size_t>(h.width) + ux];
        p = (p & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
      }
    }
  }
  *pixels = std::move(out);
  return true;
}

}  // namespace zel::gdi
