// The header readers of the five picture formats, each checking every offset against the
// bytes it was given.
#include "platform/gdiplus/image_header.h"

#include <cstring>

namespace zel::gdiplus {
namespace {

using Bytes = std::span<const BYTE>;

DWORD Be32(Bytes b, size_t at) {
  return static_cast<DWORD>(b[at]) << 24 | static_cast<DWORD>(b[at + 1]) << 16 | static_cast<DWORD>(b[at + 2]) << 8 |
         b[at + 3];
}
WORD Be16(Bytes b, size_t at) { return static_cast<WORD>(b[at] << 8 | b[at + 1]); }
DWORD Le32(Bytes b, size_t at) {
  return static_cast<DWORD>(b[at + 3]) << 24 | static_cast<DWORD>(b[at + 2]) << 16 |
         static_cast<DWORD>(b[at + 1]) << 8 | b[at];
}
WORD Le16(Bytes b, size_t at) { return static_cast<WORD>(b[at + 1] << 8 | b[at]); }

bool StartsWith(Bytes b, const char* signature, size_t n) {
  return b.size() >= n && std::memcmp(b.data(), signature, n) == 0;
}

std::optional<ImageHeader> Sized(ImageFormat format, long long width, long long height) {
  if (width <= 0 || height <= 0 || width > 0xFFFFFFFFll || height > 0xFFFFFFFFll) return std::nullopt;
  return ImageHeader{format, static_cast<UINT>(width), static_cast<UINT>(height)};
}

DWORD Crc32(Bytes b) {
  DWORD crc = 0xFFFFFFFFu;
  for (BYTE byte : b) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Signature, then the IHDR chunk: length 13, type, width, height, five more bytes, check value.
std::optional<ImageHeader> ReadPng(Bytes b) {
  constexpr size_t kIhdr = 8;
  if (b.size() < kIhdr + 25) return std::nullopt;
  if (Be32(b, kIhdr) != 13 || std::memcmp(b.data() + kIhdr + 4, "IHDR", 4) != 0) return std::nullopt;
  if (Crc32(b.subspan(kIhdr + 4, 17)) != Be32(b, kIhdr + 21)) return std::nullopt;
  return Sized(ImageFormat::Png, Be32(b, kIhdr + 8), Be32(b, kIhdr + 12));
}

// Segments from the start-of-image marker to the first start-of-frame, which holds the size.
std::optional<ImageHeader> ReadJpeg(Bytes b) {
  size_t at = 2;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    while (at < b.size() && b[at] == 0xFF) ++at;  // fill bytes
    if (at >= b.size()) return std::nullopt;
    const BYTE marker = b[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;           // end or scan before a frame
    if (at + 2 > b.size()) return std::nullopt;
    const WORD length = Be16(b, at);
    if (length < 2 || at + length > b.size()) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return std::nullopt;
      return Sized(ImageFormat::Jpeg, Be16(b, at + 5), Be16(b, at + 3));
    }
    at += length;
  }
  return std::nullopt;
}

std::optional<ImageHeader> ReadGif(Bytes b) {
  if (b.size() < 10) return std::nullopt;
  return Sized(ImageFormat::Gif, Le16(b, 6), Le16(b, 8));
}

// File header, then the bitmap header: the old 12-byte form with 16-bit sizes, or a later
// one with 32-bit sizes (a negative height is a top-down picture).
std::optional<ImageHeader> ReadBmp(Bytes b) {
  if (b.size() < 26) return std::nullopt;
  const DWORD headerSize = Le32(b, 14);
  if (headerSize == 12) return Sized(ImageFormat::Bmp, Le16(b, 18), Le16(b, 20));
  if (headerSize < 40) return std::nullopt;
  const auto width = static_cast<std::int32_t>(Le32(b, 18));
  const auto height = static_cast<std::int32_t>(Le32(b, 22));
  const long long rows = height < 0 ? -static_cast<long long>(height) : height;
  return Sized(ImageFormat::Bmp, width, rows);
}

// The first image directory's width (256) and length (257) entries, SHORT or LONG.
std::optional<ImageHeader> ReadTiff(Bytes b) {
  if (b.size() < 8) return std::nullopt;
  const bool little = b[0] == 'I';
  auto u16 = [&](size_t at) { return little ? Le16(b, at) : Be16(b, at); };
  auto u32 = [&](size_t at) { return little ? Le32(b, at) : Be32(b, at); };
  const size_t directory = u32(4);
  if (directory < 8 || directory + 2 > b.size()) return std::nullopt;
  const size_t entries = u16(directory);
  long long width = 0;
  long long height = 0;
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + i * 12;
    if (entry + 12 > b.size()) return std::nullopt;
    const WORD tag = u16(entry);
    const WORD type = u16(entry + 2);
    if (tag != 256 && tag != 257) continue;
    long long value = 0;
    if (type == 3)
      value = u16(entry + 8);
    else if (type == 4)
      value = u32(entry + 8);
    else
      return std::nullopt;
    (tag == 256 ? width : height) = value;
  }
  return Sized(ImageFormat::Tiff, width, height);
}

}  // namespace

std::optional<ImageHeader> ReadImageHeader(std::span<const BYTE> bytes) {
  if (bytes.size() > kImageHeaderMaxBytes) bytes = bytes.first(kImageHeaderMaxBytes);
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) return ReadPng(bytes);
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return ReadJpeg(bytes);
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return ReadGif(bytes);
  if (StartsWith(bytes, "BM", 2)) return ReadBmp(bytes);
  if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4)) return ReadTiff(bytes);
  return std::nullopt;
}

}  // namespace zel::gdiplus
