// The icon handle table.
#include "platform/module/icon.h"

#include <map>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module_image.h"

using zel::module::IconInfo;
using zel::module::ResourceId;

namespace {

// Hands out icon handles that stand for a description (resource id, size, module file name, shared
// flag) and not for pixels. LoadIconW and LoadImageW both go through Load, which checks that the
// resource exists and then reuses or adds a table entry. DescribeIcon copies an entry out and
// DestroyIcon removes unshared ones, all under the table's lock.
constexpr WORD kFirstSystemIcon = 32512;
constexpr WORD kLastSystemIcon = 32518;

struct IconTable {
  std::mutex lock;
  std::map<uintptr_t, IconInfo> icons;
  uintptr_t next = 0x00020000;  // apart from kernel handles, never reused
};
IconTable& TheIcons() {
  static IconTable* table = new IconTable;
  return *table;
}

bool IsSystemIcon(const ResourceId& id) {
  return id.IsNumber() && id.Number() >= kFirstSystemIcon && id.Number() <= kLastSystemIcon;
}

// A null instance means a system icon, with an id from 32512 to 32518; otherwise the module must
// have a group icon resource under that id. All of this is checked before the table is locked, so
// a failed load uses up no handle.
HICON Load(HINSTANCE instance, LPCWSTR name, int cx, int cy, bool shared) {
  ResourceId id(WORD{0});
  if (!ResourceId::FromPointer(name, &id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  IconInfo info;
  info.id = id;
  // Zero is replaced before the shared lookup, so asking for 0 and asking for kSystemIconSize find
  // the same entry.
  info.cx = cx == 0 ? kSystemIconSize : cx;
  info.cy = cy == 0 ? kSystemIconSize : cy;
  info.shared = shared;
  if (instance == nullptr) {
    if (!IsSystemIcon(id)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  } else {
    auto image = zel::module::detail::ImageOf(instance);
    if (!image) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    if (!image->resources.count({ResourceId(zel::module::kGroupIconType), id})) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    info.moduleFileName = image->fileName;
  }
  auto& t = TheIcons();
  std::lock_guard<std::mutex> g(t.lock);
  // Loading the same shared icon twice at one size gives the same handle, while a different size
  // gets its own entry. An unshared load skips the search and always gets a new handle, which its
  // caller can destroy without affecting others.
  if (shared) {
    for (const auto& [handle, existing] : t.icons) {
      if (existing.shared && existing.moduleFileName == info.moduleFileName && existing.id == info.id &&
          existing.cx == info.cx && existing.cy == info.cy)
        return reinterpret_cast<HICON>(handle);
    }
  }
  const uintptr_t handle = t.next;
  t.next += 4;
  t.icons.emplace(handle, std::move(info));
  return reinterpret_cast<HICON>(handle);
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return Load(instance, name, 0, 0, true); }

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_ICON || (flags & LR_LOADFROMFILE)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(Load(instance, name, cx, cy, (flags & LR_SHARED) != 0));
}

BOOL DestroyIcon(HICON icon) {
  auto& t = TheIcons();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == t.icons.end()) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  // Shared entries stay in the table because other callers may hold the same handle; the call
  // still answers TRUE.
  if (!it->second.shared) t.icons.erase(it);
  return TRUE;
}

namespace zel::module {

HICON CreatePixelIcon(IconPixels pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.argb.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  IconInfo info;
  info.cx = pixels.width;
  info.cy = pixels.height;
  info.pixels = std::make_shared<const IconPixels>(std::move(pixels));
  auto& t = TheIcons();
  std::lock_guard<std::mutex> g(t.lock);
  const uintptr_t handle = t.next;
  t.next += 4;
  t.icons.emplace(handle, std::move(info));
  return reinterpret_cast<HICON>(handle);
}

// The entry is copied under the lock, so the caller's copy stays valid if the icon is destroyed
// later. For an unknown handle *info is left as it was.
bool DescribeIcon(HICON icon, IconInfo* info) {
  auto& t = TheIcons();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == t.icons.end()) return false;
  *info = it->second;
  return true;
}

}  // namespace zel::module
