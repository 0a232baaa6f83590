// Recognising a picture by its signature and reading its size from its header: PNG, JPEG,
// GIF, BMP and TIFF, the formats the image decoders here load. Anything else is refused.
#pragma once

#include <optional>
#include <span>

#include "platform/base/win_types.h"

namespace zel::gdiplus {

enum class ImageFormat { Bmp, Jpeg, Gif, Tiff, Png };

struct ImageHeader {
  ImageFormat format;
  UINT width;
  UINT height;
};

// The most of a file the decoders read to find its header.
inline constexpr size_t kImageHeaderMaxBytes = 1u << 20;

// None for an unknown signature or a header that is cut short, inconsistent (a PNG header
// whose check value is wrong) or gives a width or height of 0.
std::optional<ImageHeader> ReadImageHeader(std::span<const BYTE> bytes);

}  // namespace zel::gdiplus
