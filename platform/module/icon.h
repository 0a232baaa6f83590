// Icons loaded from a module's icon groups. There is nothing to draw here, so an HICON is
// a record of what was loaded: the module, the group id and the size asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/module/resource_id.h"

// System icons, loaded with a NULL module.
inline LPCWSTR const IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDI_ERROR = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDI_WARNING = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDI_INFORMATION = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDI_WINLOGO = MAKEINTRESOURCEW(32517);
inline LPCWSTR const IDI_SHIELD = MAKEINTRESOURCEW(32518);

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;
inline constexpr int kSystemIconSize = 32;  // SM_CXICON / SM_CYICON

// Shared (the same handle for the same module and id), at the system icon size.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// IMAGE_ICON only (ERROR_NOT_SUPPORTED otherwise, and for LR_LOADFROMFILE). A size of 0 means
// the system size. A new handle per call unless LR_SHARED.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// Shared icons are not destroyed (TRUE); FALSE with ERROR_INVALID_ICON_HANDLE for unknown ones.
BOOL DestroyIcon(HICON icon);

namespace zel::module {

// The pixels of an icon made from an image (CreateIconFromResourceEx, ExtractIconExW): top row
// first, 0xAARRGGBB, alpha 0 where the mask makes the icon transparent.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> argb;
};

struct IconInfo {
  std::u16string moduleFileName;  // empty for a system icon
  ResourceId id = ResourceId(WORD{0});
  int cx = 0;
  int cy = 0;
  bool shared = false;
  std::shared_ptr<const IconPixels> pixels;  // null for an icon record of a module's group
};
// False when the handle is not a live icon.
bool DescribeIcon(HICON icon, IconInfo* info);
// A new icon that owns its pixels (so it outlives the file it came from); DestroyIcon frees it.
// Null with ERROR_INVALID_PARAMETER when the size does not match the pixels.
HICON CreatePixelIcon(IconPixels pixels);

}  // namespace zel::module
