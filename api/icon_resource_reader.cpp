// Icon groups read into their images with every size checked.
#include "api/icon_resource_reader.h"

#include <cstring>

#include "api/thumb_bitmap.h"

namespace orvapiM {
namespace {

constexpr DWORD kIconFormatVersion = 0x00030000;
constexpr LONG kMaxIconSide = 1024;

WORD ReadWord(std::span<const BYTE> b, std::size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }

}  // namespace

std::size_t DIBNumColors(const BITMAPINFOHEADER& header) {
  if (header.biClrUsed != 0) return header.biClrUsed;
  switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

std::size_t PaletteSize(const BITMAPINFOHEADER& header) { return DIBNumColors(header) * sizeof(RGBQUAD); }

std::size_t FindDIBBits(const BITMAPINFOHEADER& header) { return header.biSize + PaletteSize(header); }

bool AdjustIconImagePointers(ZelIconImage* image) {
  if (image == nullptr || image->bytes.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, image->bytes.data(), sizeof header);
  if (header.biSize < sizeof header || header.biSize > image->bytes.size() || header.biWidth <= 0 ||
      header.biWidth > kMaxIconSide || header.biHeight <= 0 || header.biHeight > 2 * kMaxIconSide ||
      header.biBitCount == 0 || header.biBitCount > 32 || header.biPlanes == 0 || header.biPlanes > 4 ||
      header.biClrUsed > 256)
    return false;
  image->width = static_cast<std::uint32_t>(header.biWidth);
  image->height = static_cast<std::uint32_t>(header.biHeight / 2);
  image->colorBits = std::uint32_t{header.biBitCount} * header.biPlanes;
  image->headerOffset = 0;
  image->colorOffset = FindDIBBits(header);
  image->maskOffset = image->colorOffset + image->height * BytesPerLine(header.biWidth, static_cast<int>(image->colorBits));
  const std::size_t maskBytes = image->height * BytesPerLine(header.biWidth, 1);
  return image->colorOffset <= image->bytes.size() && image->maskOffset <= image->bytes.size() &&
         maskBytes <= image->bytes.size() - image->maskOffset;
}

std::unique_ptr<ZelIconResource> ReadIconGroupImages(std::span<const BYTE> group, const IconImageSource& images) {
  if (group.size() < kIconGroupHeaderBytes) return nullptr;
  const std::size_t count = ReadWord(group, 4);
  if (group.size() < kIconGroupHeaderBytes + count * kIconGroupEntryBytes) return nullptr;
  auto record = std::make_unique<ZelIconResource>();
  record->count = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const WORD id = ReadWord(group, kIconGroupHeaderBytes + i * kIconGroupEntryBytes + kIconGroupEntryIdOffset);
    const auto bytes = images(id);
    if (!bytes) return nullptr;
    ZelIconImage image;
    image.bytes.assign(bytes->begin(), bytes->end());
    if (!AdjustIconImagePointers(&image)) return nullptr;
    record->images.push_back(std::move(image));
  }
  return record;
}

HICON MakeIconFromResource(const ZelIconImage& image) {
  const auto size = static_cast<DWORD>(image.bytes.size());
  HICON icon = CreateIconFromResourceEx(image.bytes.data(), size, TRUE, kIconFormatVersion, static_cast<int>(image.width),
                                        static_cast<int>(image.height), 0);
  if (icon == nullptr && image.colorBits != 16)
    icon = CreateIconFromResource(image.bytes.data(), size, TRUE, kIconFormatVersion);
  return icon;
}

}  // namespace orvapiM
