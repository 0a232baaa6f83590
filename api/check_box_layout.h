// Where the check-box message box puts its check box and how it rearranges the message box
// around it: a pure function of the dialog's geometry, the check box's text size and the style.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace orvapiM {

// Style bits of the check-box message box beyond the message box's own.
inline constexpr DWORD CHECKBOX_PLACEMENT_MASK = 0x0C000000;
inline constexpr DWORD CHECKBOX_BELOW_TEXT_LEFT = 0x04000000;  // at the text's left, on the buttons' line
inline constexpr DWORD CHECKBOX_AT_BOTTOM = 0x08000000;        // under a separator at the bottom
inline constexpr DWORD CHECKBOX_UNDER_BUTTONS = 0x0C000000;    // at the text's left, under the buttons
inline constexpr DWORD CHECKBOX_GREY_CLOSE = 0x10000000;
inline constexpr DWORD CHECKBOX_NO_SYSTEM_MENU = 0x20000000;
inline constexpr DWORD CHECKBOX_WINDOW_STYLE = 0x50810C02;
inline constexpr DWORD CHECKBOX_SEPARATOR_STYLE = 0x50001000;
inline constexpr int CHECKBOX_TEXT_STATIC_ID = 0xFFFF;
inline constexpr int CHECKBOX_LOWEST_MOVED_STATIC_ID = 0xCAFE;

struct LayoutRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  bool operator==(const LayoutRect&) const = default;
};

struct LayoutControl {
  std::u16string className;  // "STATIC", "BUTTON"
  int id = 0;
  LayoutRect rect;  // in client coordinates
  bool operator==(const LayoutControl&) const = default;
};

struct CheckBoxLayoutInput {
  LayoutRect dialog;                    // the window, in screen coordinates
  LayoutRect client;                    // (0, 0, width, height)
  std::vector<LayoutControl> children;  // in creation order
  LONG textWidth = 0;                   // the check-box text in the default GUI font
  LONG textHeight = 0;
  LONG menuWidth = 0;  // SM_CXMENUSIZE, SM_CYMENUSIZE
  LONG menuHeight = 0;
  DWORD style = 0;
  bool hasCheckText = false;
};

struct CheckBoxLayout {
  std::optional<LayoutRect> checkBox;   // client coordinates; none when no check box is made
  std::vector<LayoutControl> children;  // every child with its rectangle after the layout
  std::optional<LayoutRect> separator;  // the etched line of the bottom placement
  LayoutRect dialog;                    // the window afterwards
  bool closeGreyed = false;
  bool systemMenuRemoved = false;
};

CheckBoxLayout LayOutCheckBox(const CheckBoxLayoutInput& input);

}  // namespace orvapiM
