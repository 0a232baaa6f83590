// Internal to platform/gdi: the table of device contexts and bitmaps behind their handles.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace zel::gdi::detail {

struct Bitmap {
  int width = 0;
  int height = 0;
  WORD bitCount = 32;
  bool bottomUp = true;
  bool dibSection = false;
  size_t stride = 0;
  std::vector<BYTE> bits;  // rows as the DIB lays them out
  bool selected = false;

  // 0x00RRGGBB; the caller keeps x, y inside.
  DWORD Get(int x, int y) const;
  void Set(int x, int y, DWORD rgb);
};

struct DeviceContext {
  bool screen = false;
  std::shared_ptr<Bitmap> bitmap;  // the selected one; a 1x1 stock bitmap at first
  std::shared_ptr<Bitmap> stock;
};

std::shared_ptr<Bitmap> NewBitmap(int width, int height, WORD bitCount, bool bottomUp);
HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap);
std::shared_ptr<Bitmap> FindBitmap(HGDIOBJ handle);
HDC AddDc(std::shared_ptr<DeviceContext> dc);
std::shared_ptr<DeviceContext> FindDc(HDC handle);
bool RemoveDc(HDC handle);
bool RemoveBitmap(HGDIOBJ handle);  // false while selected
HGDIOBJ HandleOf(const std::shared_ptr<Bitmap>& bitmap);

}  // namespace zel::gdi::detail
