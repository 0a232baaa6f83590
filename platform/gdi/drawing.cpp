// Filling, copying and drawing icons on the bitmap a memory DC holds.
#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/module/icon.h"

using namespace zel::gdi::detail;

namespace {

struct Clip {
  int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

Clip ClipTo(const Bitmap& b, int x, int y, int w, int h) {
  return {std::max(x, 0), std::max(y, 0), std::min(x + std::max(w, 0), b.width), std::min(y + std::max(h, 0), b.height)};
}

BYTE Blend(DWORD over, DWORD under, unsigned shift, unsigned alpha) {
  const unsigned o = (over >> shift) & 0xFF;
  const unsigned u = (under >> shift) & 0xFF;
  return static_cast<BYTE>((o * alpha + u * (255 - alpha) + 127) / 255);
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  const auto dc = FindDc(hdc);
  if (!dc || !dc->bitmap || (rop != WHITENESS && rop != BLACKNESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Bitmap& b = *dc->bitmap;
  const Clip c = ClipTo(b, x, y, w, h);
  const DWORD color = rop == WHITENESS ? 0x00FFFFFF : 0;
  for (int yy = c.y0; yy < c.y1; ++yy)
    for (int xx = c.x0; xx < c.x1; ++xx) b.Set(xx, yy, color);
  return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  const auto dst = FindDc(hdc);
  const auto src = FindDc(hdcSrc);
  if (!dst || !src || !dst->bitmap || !src->bitmap || rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Bitmap& to = *dst->bitmap;
  const Bitmap& from = *src->bitmap;
  if (&to == &from) return TRUE;
  const Clip c = ClipTo(to, x, y, cx, cy);
  for (int yy = c.y0; yy < c.y1; ++yy) {
    const int sy = y1 + (yy - y);
    if (sy < 0 || sy >= from.height) continue;
    for (int xx = c.x0; xx < c.x1; ++xx) {
      const int sx = x1 + (xx - x);
      if (sx >= 0 && sx < from.width) to.Set(xx, yy, from.Get(sx, sy));
    }
  }
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur, HBRUSH,
                UINT diFlags) {
  const auto dc = FindDc(hdc);
  zel::module::IconInfo info;
  if (!dc || !dc->bitmap || istepIfAniCur != 0 || !zel::module::DescribeIcon(hIcon, &info) || !info.pixels ||
      (diFlags & DI_NORMAL) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const zel::module::IconPixels& icon = *info.pixels;
  const int w = cxWidth > 0 ? cxWidth : icon.width;
  const int h = cyWidth > 0 ? cyWidth : icon.height;
  Bitmap& b = *dc->bitmap;
  const Clip c = ClipTo(b, xLeft, yTop, w, h);
  for (int yy = c.y0; yy < c.y1; ++yy) {
    const int iy = (yy - yTop) * icon.height / h;
    for (int xx = c.x0; xx < c.x1; ++xx) {
      const int ix = (xx - xLeft) * icon.width / w;
      const DWORD p = icon.argb[static_cast<size_t>(iy) * static_cast<size_t>(icon.width) + static_cast<size_t>(ix)];
      unsigned alpha = p >> 24;
      if ((diFlags & DI_IMAGE) == 0) alpha = 0;  // the mask alone draws nothing visible here
      const DWORD under = b.Get(xx, yy);
      b.Set(xx, yy,
            DWORD{Blend(p, under, 16, alpha)} << 16 | DWORD{Blend(p, under, 8, alpha)} << 8 | Blend(p, under, 0, alpha));
    }
  }
  return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  const auto dc = FindDc(hdc);
  if (!dc || !dc->bitmap || x < 0 || y < 0 || x >= dc->bitmap->width || y >= dc->bitmap->height) return CLR_INVALID;
  const DWORD rgb = dc->bitmap->Get(x, y);
  return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
