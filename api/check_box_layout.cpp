// The check box goes where the placement bits say; the last static with an id of 0xCAFE or
// more (the text, when nothing follows it) and the buttons make room, and the box grows about
// its vertical centre.
#include "api/check_box_layout.h"

#include <algorithm>

namespace orvapiM {
namespace {

// Computes, without touching a window, where the check box goes and how the message box changes
// around it. LayOutCheckBox copies the input geometry, picks a position from the placement bits,
// shifts the buttons and one static down or adds a separator, and then enlarges the dialog. The
// helpers pick out the controls it measures from or moves.
constexpr LONG kBottomMargin = 8;
constexpr LONG kBottomX = 5;
constexpr LONG kRoomBelow = 20;
constexpr LONG kGrowth = 14;
constexpr LONG kBottomGrowth = 9;
constexpr LONG kSeparatorGap = 4;
constexpr LONG kSeparatorHeight = 2;

const LayoutControl* FindTextStatic(const std::vector<LayoutControl>& children) {
  for (const LayoutControl& c : children)
    if (c.className == u"STATIC" && c.id == CHECKBOX_TEXT_STATIC_ID) return &c;
  return nullptr;
}

// The last static whose id is 0xCAFE or more.
int LastMovedStatic(const std::vector<LayoutControl>& children) {
  // The last in creation order counts, not the one with the highest id.
  int found = -1;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].className == u"STATIC" && children[i].id >= CHECKBOX_LOWEST_MOVED_STATIC_ID)
      found = static_cast<int>(i);
  return found;
}

LayoutRect FirstButton(const std::vector<LayoutControl>& children) {
  for (const LayoutControl& c : children)
    if (c.className == u"BUTTON") return c.rect;
  // Without buttons the rectangle is all zero, so positions derived from it start at the client's
  // top.
  return {};
}

void MoveDown(LayoutRect& r, LONG dy) {
  r.top += dy;
  r.bottom += dy;
}

}  // namespace

CheckBoxLayout LayOutCheckBox(const CheckBoxLayoutInput& input) {
  CheckBoxLayout out;
  out.children = input.children;
  out.dialog = input.dialog;
  out.closeGreyed = (input.style & CHECKBOX_GREY_CLOSE) != 0;
  out.systemMenuRemoved = (input.style & CHECKBOX_NO_SYSTEM_MENU) != 0;
  const LayoutControl* text = FindTextStatic(input.children);
  // The two close and system-menu flags are set before this return, so they hold even when no
  // check box is made.
  if (!input.hasCheckText || text == nullptr) return out;

  const LayoutRect button = FirstButton(input.children);
  const LONG clientWidth = input.client.Width();
  const LONG clientHeight = input.client.Height();
  const LONG width = input.textWidth + input.menuWidth + 1;
  const LONG height = std::max(input.textHeight, input.menuHeight);
  const DWORD placement = input.style & CHECKBOX_PLACEMENT_MASK;
  // For a client width of 300, text of 100 and a menu cell of 18, width is 119 and x is 90.
  LONG x = (clientWidth - width) / 2;
  LONG y = button.top;
  // Placement is compared as a whole value because CHECKBOX_UNDER_BUTTONS contains the bits of
  // both other placements.
  if (placement == CHECKBOX_BELOW_TEXT_LEFT) {
    x = text->rect.left;
  } else if (placement == CHECKBOX_AT_BOTTOM) {
    x = kBottomX;
    // This lies below the old client area; the separator takes the 4 to 6 units below that edge
    // and the box starts at 8.
    y = clientHeight + kBottomMargin;
  } else if (placement == CHECKBOX_UNDER_BUTTONS) {
    x = text->rect.left;
    y = button.bottom + kBottomMargin;
  }

  // Never none: the text's own id, 0xFFFF, is above 0xCAFE.
  const int moved = LastMovedStatic(input.children);
  out.checkBox = LayoutRect{x, y, x + width, y + height};
  if (placement != CHECKBOX_AT_BOTTOM) {
    for (size_t i = 0; i < out.children.size(); ++i)
      if (out.children[i].className == u"BUTTON" || static_cast<int>(i) == moved)
        MoveDown(out.children[i].rect, height + kRoomBelow);
  } else {
    out.separator =
        LayoutRect{0, clientHeight + kSeparatorGap, clientWidth, clientHeight + kSeparatorGap + kSeparatorHeight};
  }
  const LONG oldHeight = input.dialog.Height();
  LONG newHeight = oldHeight + height + kGrowth;
  if (placement == CHECKBOX_AT_BOTTOM) newHeight = oldHeight + height + kBottomGrowth;
  if (placement == CHECKBOX_UNDER_BUTTONS) newHeight = oldHeight + height + (button.bottom - clientHeight) + kGrowth;
  // Half the growth goes above: a height of 150 with an 18-high box becomes 182, so the top rises
  // by 16.
  out.dialog.top = input.dialog.top - (newHeight - oldHeight) / 2;
  out.dialog.bottom = out.dialog.top + newHeight;
  return out;
}

}  // namespace orvapiM
