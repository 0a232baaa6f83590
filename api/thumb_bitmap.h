// Writing what a device context shows as a Windows bitmap file: a 24-bit bottom-up DIB with
// the 14-byte file header and the 40-byte info header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/gdi/gdi.h"

namespace orvapiM {

inline constexpr DWORD kBitmapHeadersBytes = 54;

// Bytes of one 24-bit row: (24 x width + 31) / 32 x 4.
constexpr std::size_t BytesPerLine(int width, int bitCount) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

// Copies width x height of hdc (BitBlt) and writes the file beside its final name, renamed
// over it when whole. False (traced, nothing left behind) when any step fails.
bool SaveThumbBitmap(HDC hdc, const WCHAR* szFile, int width, int height);

}  // namespace orvapiM
