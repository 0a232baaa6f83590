// Drawing and bitmaps as far as the system draws icons into bitmap files: the screen and
// memory device contexts, compatible bitmaps and DIB sections (24 and 32 bits), filling,
// copying, icons drawn with their alpha, and icons made from icon images.
#pragma once

#include "platform/base/win_types.h"

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = void*;
using COLORREF = DWORD;  // 0x00BBGGRR

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// The screen's depth: compatible bitmaps have 32 bits per pixel.
inline constexpr WORD kScreenBitsPerPixel = 32;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// The screen: only a NULL window. ReleaseDC gives 1 for a DC of GetDC, 0 otherwise.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// A memory DC with a 1x1 bitmap selected (NULL: compatible with the screen).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A 32-bit bitmap of the screen's depth, black. Sizes 1 to 16384; NULL with
// ERROR_INVALID_PARAMETER otherwise.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// BI_RGB with 24 or 32 bits, bottom-up (positive height) or top-down; *ppvBits points at the
// rows, each padded to 4 bytes, zeroed. hSection must be NULL.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset);
// Bitmaps into memory DCs: the previous one, NULL with ERROR_INVALID_HANDLE; a bitmap can be in
// one DC at a time.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// FALSE for a bitmap still selected into a DC or an unknown handle.
BOOL DeleteObject(HGDIOBJ h);
// A bitmap's BITMAP (bmBits only for a DIB section); the bytes copied, 0 on failure.
int GetObjectW(HGDIOBJ h, int cbBuffer, LPVOID pv);

// WHITENESS or BLACKNESS over the rectangle, clipped to the selected bitmap.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// SRCCOPY only; clipped to both bitmaps.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// An icon that keeps its pixels (gdi and ExtractIconExW icons) blended over the bitmap by its
// alpha at cx x cy (0: its own size; scaled by nearest pixel). FALSE for an icon record
// without pixels or another step than 0.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
// CLR_INVALID outside the selected bitmap.
COLORREF GetPixel(HDC hdc, int x, int y);

// An icon from one RT_ICON image (icon_image.h says which are read); dwVer 0x00030000 only.
// cx, cy 0: the image's own size; other sizes scale it. NULL with ERROR_INVALID_DATA for an
// image that does not decode. Cursors (fIcon FALSE) are not made.
HICON CreateIconFromResourceEx(const BYTE* presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                               int cyDesired, UINT flags);
HICON CreateIconFromResource(const BYTE* presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer);
// New 32-bit colour and mask bitmaps of the icon's size; the caller deletes both.
BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo);
