// Decoding one icon image (an RT_ICON resource or an image of an .ico file): the bitmap
// header with its doubled height, the palette, the colour rows and the AND mask, both
// bottom row first. Every size is checked against the bytes given.
#pragma once

#include <span>

#include "platform/base/win_types.h"
#include "platform/module/icon.h"

namespace zel::gdi {

inline constexpr LONG kMaxIconSide = 256;

struct IconImageHeader {
  int width = 0;
  int height = 0;  // half the stored height
  WORD bitCount = 0;
  WORD planes = 0;
  size_t paletteEntries = 0;
  size_t colorRowBytes = 0;
  size_t maskRowBytes = 0;
};

// 1, 4, 8, 24 and 32 bits, BI_RGB, sides 1 to 256; false for anything else (PNG images, a
// short buffer, a palette past the end).
bool ReadIconImageHeader(std::span<const BYTE> image, IconImageHeader* header);
// The pixels: a 32-bit image's alpha where any pixel has one, else the mask's.
bool DecodeIconImage(std::span<const BYTE> image, module::IconPixels* pixels);

}  // namespace zel::gdi
