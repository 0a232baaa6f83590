// Icon groups in the layout the original's resource files use: a group directory (RT_GROUP_ICON)
// listing RT_ICON images, each a bitmap header, 32-bit colour rows and a mask, bottom row first.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr size_t kIconDirectoryHeaderBytes = 6;
inline constexpr size_t kIconDirectoryEntryBytes = 14;
inline constexpr size_t kBitmapInfoHeaderBytes = 40;

struct IconImageSpec {
  int size;     // width and height in pixels
  DWORD color;  // 0x00RRGGBB filling the square inside a one-pixel dark border
};

// One RT_ICON resource.
std::vector<BYTE> BuildIconImage(const IconImageSpec& spec);
// The group directory for images stored as RT_ICON firstImageId, firstImageId + 1, ...
std::vector<BYTE> BuildIconGroup(const std::vector<IconImageSpec>& images, WORD firstImageId);

}  // namespace zel::package
