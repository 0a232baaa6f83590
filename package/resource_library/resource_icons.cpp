// The resource library's icons: device, service, state and application icons by number, each
// a group with a 16 and a 32 pixel image in a colour of its own.
#include "package/resource_library/icon_image.h"
#include "package/resource_library/resource_library.h"
#include "package/resource_library/resource_parts.h"

namespace zel::package {

namespace {

struct IdRange {
  UINT first;
  UINT last;
};

// Devices by class and state (20500-20575, 20600-20635), services by UUID and state
// (20526-20596, 20730-20757), states (20607, 20609, 20750), the SMS editor's icon (20758) and
// the shell's default device icon (13080).
constexpr IdRange kIconRanges[] = {{13080, 13080}, {20500, 20504}, {20506, 20506}, {20508, 20554},
                                   {20556, 20556}, {20558, 20596}, {20600, 20635}, {20730, 20747},
                                   {20750, 20758}};

constexpr int kImageSizes[] = {16, 32};

// Spread the ids over the colour wheel so neighbouring icons differ.
DWORD ColorOf(UINT id) {
  const DWORD mixed = id * 2654435761u;
  return (mixed >> 8) & 0x00FFFFFF;
}

}  // namespace

std::vector<UINT> ResourceLibraryIconIds() {
  std::vector<UINT> ids;
  for (const auto& range : kIconRanges)
    for (UINT id = range.first; id <= range.last; ++id) ids.push_back(id);
  return ids;
}

void AddIconResources(module::Resources& resources) {
  WORD nextImageId = 1;
  for (UINT id : ResourceLibraryIconIds()) {
    std::vector<IconImageSpec> images;
    for (int size : kImageSizes) images.push_back({size, ColorOf(id)});
    resources.icons[id] = BuildIconGroup(images, nextImageId);
    for (const auto& image : images)
      resources.data.push_back({module::kIconType, nextImageId++, BuildIconImage(image)});
  }
}

}  // namespace zel::package
