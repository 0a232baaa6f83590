// Internal to platform/module: the immutable image of a registered module, shared by every
// handle that loaded it, and the lookup from a handle to its image.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/module/module_registry.h"

namespace zel::module::detail {

using ResourceKey = std::pair<ResourceId, ResourceId>;  // type, name

struct Image {
  std::u16string fileName;
  Exports exports;
  std::map<UINT, std::u16string> strings;
  std::map<ResourceKey, std::vector<BYTE>> resources;  // ordered by type, then name
};

std::shared_ptr<const Image> BuildImage(std::u16string_view fileName, Exports exports, Resources resources);

// The image behind a loaded handle (NULL is the main module); null when the handle is not
// a loaded module.
std::shared_ptr<const Image> ImageOf(HMODULE module);

}  // namespace zel::module::detail
