// Resource calls over the image of a loaded module. Pointers handed out stay valid while the
// module is loaded, as they point into its image.
#include "platform/module/resource.h"

#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module_image.h"

using zel::module::ResourceId;
using zel::module::detail::Image;
using zel::module::detail::ImageOf;

namespace {

using ResourceEntry = std::map<zel::module::detail::ResourceKey, std::vector<BYTE>>::value_type;

// Callers keep the returned reference for the whole call, so a concurrent unload cannot free the
// data they are reading.
std::shared_ptr<const Image> ImageOrError(HMODULE module) {
  auto image = ImageOf(module);
  if (!image) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return image;
}

// A handle from FindResourceW is the address of its entry; only entries of this image count.
const ResourceEntry* EntryOf(const Image& image, HRSRC resource) {
  // The handle is only compared with entry addresses, never read through, so a stale handle or one
  // from another module's image yields null. Map entries do not move, which keeps the addresses
  // stable.
  for (const auto& entry : image.resources)
    if (reinterpret_cast<const void*>(&entry) == reinterpret_cast<const void*>(resource)) return &entry;
  return nullptr;
}

bool HasType(const Image& image, const ResourceId& type) {
  for (const auto& entry : image.resources)
    if (entry.first.first == type) return true;
  return false;
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cch) {
  auto image = ImageOrError(instance);
  if (!image) return 0;
  if (buffer == nullptr || cch < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto it = image->strings.find(id);
  // An empty string is treated as absent, since a return value of 0 already means failure.
  if (it == image->strings.end() || it->second.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  const std::u16string& text = it->second;
  if (cch == 0) {
    const LPCWSTR pointer = text.data();
    // Copied bytewise because the buffer is declared as characters but really holds a pointer.
    // That pointer leads into the image, so the text lasts only as long as the image does.
    std::memcpy(buffer, &pointer, sizeof pointer);  // the caller passed the address of a pointer
    return static_cast<int>(text.size());
  }
  // cch is at least 1 here, so the subtraction cannot wrap. With cch 5, "abcdef" stores "abcd" and
  // a NUL and returns 4; with cch 1 only the NUL is written and 0 is returned.
  const size_t copied = std::min(text.size(), static_cast<size_t>(cch) - 1);
  std::memcpy(buffer, text.data(), copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  auto image = ImageOrError(module);
  if (!image) return nullptr;
  ResourceId typeId(WORD{0});
  ResourceId nameId(WORD{0});
  if (!ResourceId::FromPointer(type, &typeId) || !ResourceId::FromPointer(name, &nameId)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The type comes first in the key. The handle returned is the address of the map entry, which
  // EntryOf later looks for.
  auto it = image->resources.find({typeId, nameId});
  if (it != image->resources.end()) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&*it));
  SetLastError(HasType(*image, typeId) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  auto image = ImageOrError(module);
  if (!image) return nullptr;
  const ResourceEntry* entry = EntryOf(*image, resource);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // It is static because its address is handed to the caller and must outlive this call.
  static const BYTE kEmpty = 0;  // an empty resource still loads to a non-NULL address
  const BYTE* data = entry->second.empty() ? &kEmpty : entry->second.data();
  return reinterpret_cast<HGLOBAL>(const_cast<BYTE*>(data));
}

LPVOID LockResource(HGLOBAL loaded) { return reinterpret_cast<LPVOID>(loaded); }

// An empty resource also gives 0, but leaves the last error untouched.
DWORD SizeofResource(HMODULE module, HRSRC resource) {
  auto image = ImageOrError(module);
  if (!image) return 0;
  const ResourceEntry* entry = EntryOf(*image, resource);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(entry->second.size());
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param) {
  auto image = ImageOrError(module);  // held so the names stay valid through the callbacks
  if (!image) return FALSE;
  ResourceId typeId(WORD{0});
  if (!ResourceId::FromPointer(type, &typeId) || callback == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Checked up front, so TRUE means the callback ran at least once.
  if (!HasType(*image, typeId)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (const auto& [key, bytes] : image->resources) {
    if (!(key.first == typeId)) continue;
    // The table lock is not held here, so the callback may load or free modules itself. The type
    // is passed on just as the caller gave it, while the name points into the image.
    if (!callback(module, type, const_cast<LPWSTR>(key.second.AsPointer()), param)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}
