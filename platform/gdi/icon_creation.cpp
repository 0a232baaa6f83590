// Icons made from icon images, and the bitmaps of an icon.
#include <span>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/icon_image.h"

using namespace zel::gdi::detail;

namespace {

constexpr DWORD kIconFormatVersion = 0x00030000;

zel::module::IconPixels Scaled(const zel::module::IconPixels& from, int w, int h) {
  zel::module::IconPixels to;
  to.width = w;
  to.height = h;
  to.argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      to.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          from.argb[static_cast<size_t>(y * from.height / h) * static_cast<size_t>(from.width) +
                    static_cast<size_t>(x * from.width / w)];
  return to;
}

}  // namespace

HICON CreateIconFromResourceEx(const BYTE* presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                               int cyDesired, UINT) {
  if (presbits == nullptr || !fIcon || dwVer != kIconFormatVersion || cxDesired < 0 || cyDesired < 0 ||
      cxDesired > zel::gdi::kMaxIconSide || cyDesired > zel::gdi::kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  zel::module::IconPixels pixels;
  if (!zel::gdi::DecodeIconImage(std::span<const BYTE>(presbits, dwResSize), &pixels)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const int w = cxDesired > 0 ? cxDesired : pixels.width;
  const int h = cyDesired > 0 ? cyDesired : pixels.height;
  if (w != pixels.width || h != pixels.height) pixels = Scaled(pixels, w, h);
  return zel::module::CreatePixelIcon(std::move(pixels));
}

HICON CreateIconFromResource(const BYTE* presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer) {
  return CreateIconFromResourceEx(presbits, dwResSize, fIcon, dwVer, 0, 0, 0);
}

BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo) {
  zel::module::IconInfo info;
  if (piconinfo == nullptr || !zel::module::DescribeIcon(hIcon, &info)) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  auto color = NewBitmap(info.cx, info.cy, kScreenBitsPerPixel, true);
  auto mask = NewBitmap(info.cx, info.cy, kScreenBitsPerPixel, true);
  if (info.pixels) {
    for (int y = 0; y < info.cy; ++y)
      for (int x = 0; x < info.cx; ++x) {
        const DWORD p = info.pixels->argb[static_cast<size_t>(y) * static_cast<size_t>(info.cx) + static_cast<size_t>(x)];
        color->Set(x, y, p & 0x00FFFFFF);
        mask->Set(x, y, (p >> 24) == 0 ? 0x00FFFFFF : 0);
      }
  }
  piconinfo->fIcon = TRUE;
  piconinfo->xHotspot = static_cast<DWORD>(info.cx / 2);
  piconinfo->yHotspot = static_cast<DWORD>(info.cy / 2);
  piconinfo->hbmColor = AddBitmap(std::move(color));
  piconinfo->hbmMask = AddBitmap(std::move(mask));
  return TRUE;
}
