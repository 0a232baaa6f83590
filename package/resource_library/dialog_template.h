// Dialog templates in the original's binary layout (DLGTEMPLATE followed by DLGITEMTEMPLATE
// records, each DWORD-aligned), as a resource file stores them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package::dialog {

// Styles of dialogs and controls (kept here: only templates use them).
inline constexpr DWORD kPopup = 0x80000000;
inline constexpr DWORD kChild = 0x40000000;
inline constexpr DWORD kVisible = 0x10000000;
inline constexpr DWORD kCaption = 0x00C00000;
inline constexpr DWORD kBorder = 0x00800000;
inline constexpr DWORD kSysMenu = 0x00080000;
inline constexpr DWORD kTabStop = 0x00010000;
inline constexpr DWORD kModalFrame = 0x00000080;  // DS_MODALFRAME
inline constexpr DWORD kSetFont = 0x00000040;     // DS_SETFONT
inline constexpr DWORD kCenter = 0x00000800;      // DS_CENTER
inline constexpr DWORD kDefPushButton = 0x00000001;
inline constexpr DWORD kEditAutoHScroll = 0x00000080;
inline constexpr DWORD kEditPassword = 0x00000020;
inline constexpr DWORD kEditReadOnly = 0x00000800;

// Predefined control classes, by atom.
inline constexpr WORD kButton = 0x0080;
inline constexpr WORD kEdit = 0x0081;
inline constexpr WORD kStatic = 0x0082;

struct Control {
  WORD id;
  WORD controlClass;
  DWORD style;  // kChild and kVisible are added
  short x, y, cx, cy;
  std::u16string text;
};

struct Template {
  std::u16string title;
  short cx, cy;
  std::vector<Control> controls;
};

// A modal, centred dialog with a caption and the dialog font.
std::vector<BYTE> BuildDialogTemplate(const Template& dialog);

}  // namespace zel::package::dialog
