// Turns a registration's resources into the image's single typed resource directory.
#include "platform/module/module_image.h"

namespace zel::module::detail {

// The byte vectors are moved out of the by-value arguments rather than copied, and the result is
// handed back as a pointer to const, so handles can share it without locking for reads.
std::shared_ptr<const Image> BuildImage(std::u16string_view fileName, Exports exports, Resources resources) {
  auto image = std::make_shared<Image>();
  image->fileName = std::u16string(fileName);
  image->exports = std::move(exports);
  image->strings = std::move(resources.strings);
  const ResourceId groupIcon(kGroupIconType);
  const ResourceId dialog(kDialogType);
  for (auto& [id, bytes] : resources.icons)
    image->resources[{groupIcon, ResourceId(static_cast<WORD>(id))}] = std::move(bytes);
  for (auto& [id, bytes] : resources.dialogs)
    image->resources[{dialog, ResourceId(static_cast<WORD>(id))}] = std::move(bytes);
  // Goes in last: a raw entry of type 14 named by an icon's number replaces that icon's bytes.
  for (auto& raw : resources.data) image->resources[{raw.type, raw.name}] = std::move(raw.bytes);
  return image;
}

}  // namespace zel::module::detail
