// orvOSUtils' icon groups and icons written as bitmap files.
#include "api/icon_resource_reader.h"
#include "api/thumb_bitmap.h"
#include "core/trace.h"
#include "orvapiM/zel_os_utils.h"
#include "platform/base/last_error.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/shell/icon_extraction.h"

namespace orvapiM {
namespace {

constexpr std::uint32_t kPreferredColorBits = 32;
constexpr std::uint32_t kMaxThumbWidth = 48;

std::optional<std::span<const BYTE>> Resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const HRSRC found = FindResourceW(module, name, type);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::span<const BYTE>(bytes, SizeofResource(module, found));
}

// Draws the icon on a white screen-compatible bitmap of width x height and saves it.
bool DrawAndSave(HICON icon, int width, int height, const std::u16string& file) {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  bool saved = false;
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(screen, width, height) : nullptr;
  if (bitmap != nullptr) {
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    if (previous != nullptr && PatBlt(memory, 0, 0, width, height, WHITENESS) &&
        DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL))
      saved = SaveThumbBitmap(memory, file.c_str(), width, height);
    if (previous != nullptr) SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

// The widest image with 32 colour bits and at most 48 pixels, the first of equal widths;
// the first image when none qualifies.
const ZelIconImage& ThumbImage(const ZelIconResource& record) {
  const ZelIconImage* best = nullptr;
  for (const auto& image : record.images)
    if (image.colorBits == kPreferredColorBits && image.width <= kMaxThumbWidth && (best == nullptr || image.width > best->width))
      best = &image;
  return best != nullptr ? *best : record.images.front();
}

}  // namespace

std::unique_ptr<ZelIconResource> orvOSUtils::ReadIconFromEXEFile(std::int32_t iconID, const char16_t* path) {
  if (path == nullptr) return nullptr;
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return nullptr;
  std::unique_ptr<ZelIconResource> record;
  if (iconID != 0) {
    if (const auto group = Resource(module, MAKEINTRESOURCEW(static_cast<UINT>(iconID)), RT_GROUP_ICON))
      record = ReadIconGroupImages(*group, [&](WORD id) { return Resource(module, MAKEINTRESOURCEW(id), RT_ICON); });
  }
  FreeLibrary(module);
  return record;
}

bool orvOSUtils::ExtractIconToBitmap(const std::u16string& strIconFileName, const std::u16string& strSaveFileName) {
  HICON icon = nullptr;
  if (ExtractIconExW(strIconFileName.c_str(), 0, &icon, nullptr, 1) == 0 || icon == nullptr) {
    ZelTraceErr("orvOSUtils::ExtractIconToBitmap ExtractIconEx is failed (%S), %d", strIconFileName.c_str(),
                GetLastError());
    return false;
  }
  bool saved = false;
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    BITMAP bm{};
    if (GetObjectW(info.hbmColor, sizeof bm, &bm) != 0) saved = DrawAndSave(icon, bm.bmWidth, bm.bmHeight, strSaveFileName);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  DestroyIcon(icon);
  return saved;
}

bool orvOSUtils::ExtractIconToBitmap(std::int32_t iconIndex, const std::u16string& strResourceFileName,
                                     const std::u16string& strSaveFileName) {
  if (iconIndex == 0) return ExtractIconToBitmap(strResourceFileName, strSaveFileName);
  const std::unique_ptr<ZelIconResource> record = ReadIconFromEXEFile(iconIndex, strResourceFileName.c_str());
  if (!record || record->images.empty()) return false;
  const ZelIconImage& image = ThumbImage(*record);
  const HICON icon = MakeIconFromResource(image);
  if (icon == nullptr) return false;
  const bool saved = DrawAndSave(icon, static_cast<int>(image.width), static_cast<int>(image.height), strSaveFileName);
  DestroyIcon(icon);
  return saved;
}

}  // namespace orvapiM
