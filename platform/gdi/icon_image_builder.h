// Icon images and group directories built byte by byte, for the system's resource files and
// for tests: an image of one colour inside a one-pixel dark border, at 8 bits (a palette of
// the two colours) or 24/32 bits, with an opaque mask.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

namespace zel::gdi {

inline constexpr DWORD kIconBorderColor = 0x00202020;

struct IconImageSpec {
  int width;
  int height;
  WORD bitCount;  // 8, 24 or 32
  DWORD color;    // 0x00RRGGBB
};

std::vector<BYTE> BuildIconImage(const IconImageSpec& spec);
// The RT_GROUP_ICON directory for images stored as RT_ICON firstImageId, firstImageId + 1, ...
std::vector<BYTE> BuildIconGroup(const std::vector<IconImageSpec>& images, WORD firstImageId);
// An .ico file of the images (directory, then each image).
std::vector<BYTE> BuildIconFile(const std::vector<IconImageSpec>& images);

}  // namespace zel::gdi
