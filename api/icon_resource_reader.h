// Reading an icon group of a resource file into its images (orvOSUtils::ReadIconFromEXEFile),
// the bitmap-header arithmetic it uses, and icons made from one of those images. Every count
// and size is checked against the bytes the file holds.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "orvapiM/zel_os_utils.h"
#include "platform/base/win_types.h"
#include "platform/gdi/gdi.h"

namespace orvapiM {

inline constexpr std::size_t kIconGroupHeaderBytes = 6;
inline constexpr std::size_t kIconGroupEntryBytes = 14;
inline constexpr std::size_t kIconGroupEntryIdOffset = 12;

// Colours of a palette image: the used-colours value, else 2, 16, 256 for 1, 4, 8 bits, else 0.
std::size_t DIBNumColors(const BITMAPINFOHEADER& header);
// The palette's bytes (4 per colour).
std::size_t PaletteSize(const BITMAPINFOHEADER& header);
// Where the colour rows start: after the header and the palette.
std::size_t FindDIBBits(const BITMAPINFOHEADER& header);
// Width, height (halved), colour bits and the three offsets from image->bytes; false when the
// header, the palette or the rows and mask it announces do not fit in the bytes.
bool AdjustIconImagePointers(ZelIconImage* image);

// The RT_ICON bytes of an image id; nullopt when the file has none.
using IconImageSource = std::function<std::optional<std::span<const BYTE>>(WORD imageId)>;
// The group's images in directory order; null for a short directory or any image that is
// missing or does not fit its header.
std::unique_ptr<ZelIconResource> ReadIconGroupImages(std::span<const BYTE> group, const IconImageSource& images);

// CreateIconFromResourceEx at the image's size, then (unless it has 16 colour bits)
// CreateIconFromResource; null when neither makes an icon.
HICON MakeIconFromResource(const ZelIconImage& image);

}  // namespace orvapiM
