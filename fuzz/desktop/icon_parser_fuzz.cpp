// libFuzzer target for the icon readers: the input is tried as an icon image (RT_ICON), as an
// .ico file, and as an icon group whose images are slices of the input. Every result that is
// accepted must describe bytes inside the input.
#include <cstdlib>
#include <span>

#include "api/icon_resource_reader.h"
#include "platform/gdi/icon_directory.h"
#include "platform/gdi/icon_image.h"

namespace {

void CheckImage(std::span<const BYTE> bytes) {
  zel::module::IconPixels pixels;
  if (!zel::gdi::DecodeIconImage(bytes, &pixels)) return;
  if (pixels.width < 1 || pixels.height < 1 || pixels.width > zel::gdi::kMaxIconSide || pixels.height > zel::gdi::kMaxIconSide ||
      pixels.argb.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const BYTE> input(data, size);
  CheckImage(input);
  if (const auto entries = zel::gdi::ReadIconFile(input)) {
    for (const auto& entry : *entries) {
      if (entry.fileImage.data() < input.data() || entry.fileImage.data() + entry.fileImage.size() > input.data() + size)
        std::abort();
      CheckImage(entry.fileImage);
    }
    if (!entries->empty() && zel::gdi::BestIconEntry(*entries, 32) >= entries->size()) std::abort();
  }
  // A group whose image n is the input from byte n on.
  const auto record = orvapiM::ReadIconGroupImages(input, [&](WORD id) -> std::optional<std::span<const BYTE>> {
    if (id >= size) return std::nullopt;
    return input.subspan(id);
  });
  if (record) {
    if (record->images.size() != record->count) std::abort();
    for (const auto& image : record->images)
      if (image.colorOffset > image.bytes.size() || image.maskOffset > image.bytes.size()) std::abort();
  }
  return 0;
}
