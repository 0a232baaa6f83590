// Icon extraction from the module table's modules and from .ico files on disk.
#include "platform/shell/icon_extraction.h"

#include <optional>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icon_directory.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

using zel::gdi::IconDirectoryEntry;

constexpr int kLargeIconSide = 32;
constexpr int kSmallIconSide = 16;
constexpr DWORD kIconFormatVersion = 0x00030000;

std::span<const BYTE> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const HRSRC found = FindResourceW(module, name, type);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return {};
  return {bytes, SizeofResource(module, found)};
}

HICON IconOf(std::span<const BYTE> image) {
  if (image.empty()) return nullptr;
  return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, kIconFormatVersion, 0, 0, 0);
}

struct GroupNames {
  std::vector<WORD> ids;
};

BOOL CollectGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  if (IS_INTRESOURCE(name)) reinterpret_cast<GroupNames*>(param)->ids.push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

// The icons of one group, as large and small wanted.
bool ExtractGroup(HMODULE module, WORD groupId, HICON* large, HICON* small) {
  const auto entries = zel::gdi::ReadIconGroup(ResourceBytes(module, MAKEINTRESOURCEW(groupId), RT_GROUP_ICON));
  if (!entries || entries->empty()) return false;
  auto image = [&](int side) {
    return ResourceBytes(module, MAKEINTRESOURCEW((*entries)[zel::gdi::BestIconEntry(*entries, side)].imageId), RT_ICON);
  };
  if (large != nullptr && (*large = IconOf(image(kLargeIconSide))) == nullptr) return false;
  if (small != nullptr && (*small = IconOf(image(kSmallIconSide))) == nullptr) {
    if (large != nullptr) DestroyIcon(*large);
    return false;
  }
  return true;
}

UINT FromModule(HMODULE module, int nIconIndex, HICON* large, HICON* small, UINT nIcons) {
  GroupNames groups;
  EnumResourceNamesW(module, RT_GROUP_ICON, &CollectGroup, reinterpret_cast<LONG_PTR>(&groups));
  if (nIconIndex == -1 && large == nullptr && small == nullptr) return static_cast<UINT>(groups.ids.size());
  std::vector<WORD> wanted;
  if (nIconIndex < 0) {
    wanted.push_back(static_cast<WORD>(-nIconIndex));
  } else {
    for (size_t i = static_cast<size_t>(nIconIndex); i < groups.ids.size() && wanted.size() < nIcons; ++i)
      wanted.push_back(groups.ids[i]);
  }
  UINT made = 0;
  for (WORD id : wanted) {
    if (!ExtractGroup(module, id, large != nullptr ? &large[made] : nullptr, small != nullptr ? &small[made] : nullptr))
      break;
    ++made;
  }
  if (made == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return made;
}

std::optional<std::vector<BYTE>> ReadSmallFile(LPCWSTR path) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<BYTE> bytes;
  BYTE chunk[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got > 0) {
    if (bytes.size() + got > zel::gdi::kMaxIconFileBytes) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

UINT FromIconFile(const std::vector<BYTE>& bytes, int nIconIndex, HICON* large, HICON* small) {
  const auto entries = zel::gdi::ReadIconFile(bytes);
  if (!entries || entries->empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  if (nIconIndex == -1 && large == nullptr && small == nullptr) return 1;
  if (nIconIndex != 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (large != nullptr && (*large = IconOf((*entries)[zel::gdi::BestIconEntry(*entries, kLargeIconSide)].fileImage)) == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  if (small != nullptr && (*small = IconOf((*entries)[zel::gdi::BestIconEntry(*entries, kSmallIconSide)].fileImage)) == nullptr) {
    if (large != nullptr) DestroyIcon(*large);
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  return 1;
}

}  // namespace

UINT ExtractIconExW(LPCWSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall, UINT nIcons) {
  if (lpszFile == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (phiconLarge != nullptr) *phiconLarge = nullptr;
  if (phiconSmall != nullptr) *phiconSmall = nullptr;
  const HMODULE module = LoadLibraryExW(lpszFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module != nullptr) {
    const UINT made = FromModule(module, nIconIndex, phiconLarge, phiconSmall, nIcons);
    FreeLibrary(module);
    return made;
  }
  const auto bytes = ReadSmallFile(lpszFile);
  if (!bytes) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return FromIconFile(*bytes, nIconIndex, phiconLarge, phiconSmall);
}
