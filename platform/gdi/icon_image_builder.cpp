// Building icon images, group directories and .ico files (little-endian fields).
#include "platform/gdi/icon_image_builder.h"

namespace zel::gdi {
namespace {

// Writes icon images, group directories and .ico files into byte vectors, low byte first on any
// host. Both directory builders use PutDirectoryEntry for the 12 bytes their entries share, then
// add their own tail: a 2-byte id or a 4-byte offset. Sizes and offsets are written before the
// pixels they describe, so ImageBytes must equal exactly what BuildIconImage appends.
void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v & 0xFF));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void PutDword(std::vector<BYTE>& out, DWORD v) {
  PutWord(out, static_cast<WORD>(v & 0xFFFF));
  PutWord(out, static_cast<WORD>(v >> 16));
}

size_t RowBytes(int width, int bits) { return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4; }

size_t PaletteEntries(WORD bits) { return bits == 8 ? 2 : 0; }

size_t ImageBytes(const IconImageSpec& s) {
  // An 8-bit image of 16 by 16 takes 40 + 2 * 4 + (16 + 4) * 16 = 368 bytes.
  return 40 + PaletteEntries(s.bitCount) * 4 + (RowBytes(s.width, s.bitCount) + RowBytes(s.width, 1)) * static_cast<size_t>(s.height);
}

// Writes blue, green, red; the caller adds the fourth byte where the format has one, a zero in the
// palette or the alpha at 32 bits.
void PutColor(std::vector<BYTE>& out, DWORD rgb) {
  out.push_back(static_cast<BYTE>(rgb & 0xFF));
  out.push_back(static_cast<BYTE>((rgb >> 8) & 0xFF));
  out.push_back(static_cast<BYTE>((rgb >> 16) & 0xFF));
}

void PutDirectoryEntry(std::vector<BYTE>& out, const IconImageSpec& s) {
  // A side of 256 does not fit in a byte and is stored as 0, which the directory readers turn back
  // into 256.
  out.push_back(static_cast<BYTE>(s.width >= 256 ? 0 : s.width));
  out.push_back(static_cast<BYTE>(s.height >= 256 ? 0 : s.height));
  out.push_back(static_cast<BYTE>(PaletteEntries(s.bitCount)));
  out.push_back(0);
  PutWord(out, 1);
  PutWord(out, s.bitCount);
  PutDword(out, static_cast<DWORD>(ImageBytes(s)));
}

}  // namespace

std::vector<BYTE> BuildIconImage(const IconImageSpec& s) {
  std::vector<BYTE> out;
  out.reserve(ImageBytes(s));
  PutDword(out, 40);
  PutDword(out, static_cast<DWORD>(s.width));
  // Doubled because the field covers the colour rows and the mask rows.
  PutDword(out, static_cast<DWORD>(2 * s.height));
  PutWord(out, 1);
  PutWord(out, s.bitCount);
  PutDword(out, 0);
  PutDword(out, static_cast<DWORD>(ImageBytes(s) - 40));
  PutDword(out, 0);
  PutDword(out, 0);
  // At 8 bits this must say 2, as a reader takes 0 to mean a full palette of 256 entries.
  PutDword(out, static_cast<DWORD>(PaletteEntries(s.bitCount)));
  PutDword(out, 0);
  if (s.bitCount == 8) {
    // The order fixes the pixel values written below: index 0 is the border, 1 the fill.
    PutColor(out, kIconBorderColor);
    out.push_back(0);
    PutColor(out, s.color);
    out.push_back(0);
  }
  const size_t row = RowBytes(s.width, s.bitCount);
  // Readers take the first stored row as the bottom one; the order makes no difference here
  // because the picture is the same upside down.
  for (int y = 0; y < s.height; ++y) {
    const size_t start = out.size();
    for (int x = 0; x < s.width; ++x) {
      const bool border = x == 0 || y == 0 || x == s.width - 1 || y == s.height - 1;
      if (s.bitCount == 8) {
        out.push_back(border ? 0 : 1);
        continue;
      }
      PutColor(out, border ? kIconBorderColor : s.color);
      if (s.bitCount == 32) out.push_back(0xFF);
    }
    // Pads the row with zeros to its 4-byte multiple: 5 pixels at 24 bits are 15 bytes in a row of
    // 16.
    out.resize(start + row, 0);
  }
  // Zero mask bits mean opaque.
  out.insert(out.end(), RowBytes(s.width, 1) * static_cast<size_t>(s.height), 0);
  return out;
}

std::vector<BYTE> BuildIconGroup(const std::vector<IconImageSpec>& images, WORD firstImageId) {
  std::vector<BYTE> out;
  PutWord(out, 0);
  PutWord(out, 1);
  PutWord(out, static_cast<WORD>(images.size()));
  WORD id = firstImageId;
  for (const auto& image : images) {
    PutDirectoryEntry(out, image);
    PutWord(out, id++);
  }
  return out;
}

std::vector<BYTE> BuildIconFile(const std::vector<IconImageSpec>& images) {
  std::vector<BYTE> out;
  PutWord(out, 0);
  PutWord(out, 1);
  PutWord(out, static_cast<WORD>(images.size()));
  // Image data starts right after the directory, at 6 + 32 = 38 for two images.
  DWORD offset = static_cast<DWORD>(6 + 16 * images.size());
  for (const auto& image : images) {
    PutDirectoryEntry(out, image);
    PutDword(out, offset);
    offset += static_cast<DWORD>(ImageBytes(image));
  }
  // Must run in the same order as the loop above, which summed the offsets.
  for (const auto& image : images) {
    const std::vector<BYTE> bytes = BuildIconImage(image);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace zel::gdi
