// Device contexts, bitmaps and their selection.
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/gdi/gdi_objects.h"

using namespace zel::gdi::detail;

namespace {

constexpr int kMaxBitmapSide = 16384;

bool ValidSize(int cx, int cy) { return cx >= 1 && cy >= 1 && cx <= kMaxBitmapSide && cy <= kMaxBitmapSide; }

}  // namespace

HDC GetDC(HWND hwnd) {
  if (hwnd != nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<DeviceContext>();
  dc->screen = true;
  return AddDc(std::move(dc));
}

int ReleaseDC(HWND, HDC hdc) {
  const auto dc = FindDc(hdc);
  if (!dc || !dc->screen) return 0;
  return RemoveDc(hdc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr && !FindDc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<DeviceContext>();
  dc->stock = NewBitmap(1, 1, 1, true);
  dc->bitmap = dc->stock;
  return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  const auto dc = FindDc(hdc);
  if (!dc || dc->screen) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return RemoveDc(hdc) ? TRUE : FALSE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  if (!FindDc(hdc) || !ValidSize(cx, cy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddBitmap(NewBitmap(cx, cy, kScreenBitsPerPixel, true));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
  if (ppvBits != nullptr) *ppvBits = nullptr;
  if (pbmi == nullptr || usage != DIB_RGB_COLORS || hSection != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  const bool bottomUp = h.biHeight > 0;
  const LONG height = bottomUp ? h.biHeight : -h.biHeight;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1 ||
      (h.biBitCount != 24 && h.biBitCount != 32) || !ValidSize(h.biWidth, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = NewBitmap(h.biWidth, height, h.biBitCount, bottomUp);
  bitmap->dibSection = true;
  void* bits = bitmap->bits.data();
  const HBITMAP handle = AddBitmap(std::move(bitmap));
  if (ppvBits != nullptr) *ppvBits = bits;
  return handle;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  const auto dc = FindDc(hdc);
  const auto bitmap = FindBitmap(h);
  if (!dc || dc->screen || !bitmap || (bitmap->selected && dc->bitmap != bitmap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto previous = dc->bitmap;
  previous->selected = false;
  bitmap->selected = true;
  dc->bitmap = bitmap;
  if (previous == dc->stock) {
    // The stock bitmap has no handle of its own until it is handed out.
    HGDIOBJ handle = HandleOf(previous);
    return handle != nullptr ? handle : AddBitmap(previous);
  }
  return HandleOf(previous);
}

BOOL DeleteObject(HGDIOBJ h) {
  if (!RemoveBitmap(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int GetObjectW(HGDIOBJ h, int cbBuffer, LPVOID pv) {
  const auto bitmap = FindBitmap(h);
  if (!bitmap || pv == nullptr || cbBuffer < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAP bm{};
  bm.bmWidth = bitmap->width;
  bm.bmHeight = bitmap->height;
  bm.bmWidthBytes = static_cast<LONG>(bitmap->stride);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = bitmap->bitCount;
  bm.bmBits = bitmap->dibSection ? bitmap->bits.data() : nullptr;
  std::memcpy(pv, &bm, sizeof bm);
  return static_cast<int>(sizeof bm);
}
