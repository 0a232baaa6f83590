// The check-box message box: its per-thread state, the nominal geometry of a message box and
// the presenter round trip.
#include "api/check_message_box.h"

#include <algorithm>
#include <optional>

#include "platform/ui/message_box.h"
#include "platform/ui/presenter.h"

namespace orvapiM {
namespace {

// Shows a message box with an optional check box through the current presenter and records its
// computed geometry. CheckMessageBox builds a dialog model, derives nominal geometry from it, and
// passes that to LayOutCheckBox, whose result decides whether the model gets a check box. Geometry
// and layout stay in thread-local storage, where the two Last functions read them.
constexpr LONG kCharWidth = 7;
constexpr LONG kLineHeight = 16;
constexpr LONG kButtonWidth = 75;
constexpr LONG kButtonHeight = 23;
constexpr LONG kButtonGap = 6;
constexpr LONG kMargin = 12;
constexpr LONG kIconSize = 32;
constexpr LONG kMenuCell = 18;
constexpr LONG kFrame = 8;
constexpr LONG kCaption = 31;
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;
constexpr int kIconStaticId = 0x0014;

// What stays of the thread's last box. The presenter answers on the calling thread, so the
// per-call state lives in the call itself.
thread_local std::optional<CheckBoxLayoutInput> t_lastGeometry;
thread_local std::optional<CheckBoxLayout> t_lastLayout;

// Lines break at '\n' alone, with no wrapping: "ab\ncde" has a longest line of 3 and 2 lines,
// giving 21 by 32. Empty text still counts as one line.
void TextExtent(const std::u16string& text, LONG* width, LONG* height) {
  LONG lines = 1;
  LONG longest = 0;
  LONG current = 0;
  for (char16_t ch : text) {
    if (ch == u'\n') {
      ++lines;
      current = 0;
      continue;
    }
    longest = std::max(longest, ++current);
  }
  *width = longest * kCharWidth;
  *height = lines * kLineHeight;
}

}  // namespace

CheckBoxLayoutInput NominalMessageBoxGeometry(const zel::ui::DialogModel& model, LPCWSTR checkText) {
  CheckBoxLayoutInput in;
  const bool icon = (model.style & MB_ICONMASK) != 0;
  LONG textWidth = 0;
  LONG textHeight = 0;
  TextExtent(model.text, &textWidth, &textHeight);
  const LONG textLeft = icon ? kMargin + kIconSize + kMargin : kMargin;
  const LayoutRect textRect{textLeft, kMargin, textLeft + textWidth, kMargin + textHeight};
  if (icon)
    in.children.push_back({u"STATIC", kIconStaticId, {kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}});
  in.children.push_back({u"STATIC", CHECKBOX_TEXT_STATIC_ID, textRect});

  const LONG count = static_cast<LONG>(model.buttons.size());
  // The maximum keeps the gap total at 0, not -6, when there are no buttons.
  const LONG buttonsWidth = count * kButtonWidth + std::max<LONG>(count - 1, 0) * kButtonGap;
  // The wider of text and button row wins. With 20 characters, no icon and two buttons, the text
  // needs 164 and the buttons 156 + 24 = 180, so the client is 180 wide and the first button
  // starts at 12.
  const LONG clientWidth = std::max(textRect.right + kMargin, buttonsWidth + 2 * kMargin);
  // The buttons clear whichever reaches lower, text or icon: one line of text ends at 28, but an
  // icon ends at 44, which puts them at 56.
  const LONG buttonTop = std::max(textRect.bottom, icon ? kMargin + kIconSize : 0) + kMargin;
  LONG x = (clientWidth - buttonsWidth) / 2;
  for (const zel::ui::DialogButton& b : model.buttons) {
    in.children.push_back({u"BUTTON", b.id, {x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight}});
    x += kButtonWidth + kButtonGap;
  }
  const LONG clientHeight = buttonTop + kButtonHeight + kMargin;
  in.client = {0, 0, clientWidth, clientHeight};
  const LONG width = clientWidth + 2 * kFrame;
  const LONG height = clientHeight + kCaption + kFrame;
  // Right and bottom are filled in next, since they depend on the centred left and top.
  in.dialog = {(kScreenWidth - width) / 2, (kScreenHeight - height) / 2, 0, 0};
  in.dialog.right = in.dialog.left + width;
  in.dialog.bottom = in.dialog.top + height;
  in.hasCheckText = checkText != nullptr && checkText[0] != u'\0';
  if (in.hasCheckText) TextExtent(checkText, &in.textWidth, &in.textHeight);
  in.menuWidth = kMenuCell;
  in.menuHeight = kMenuCell;
  in.style = model.style;
  return in;
}

int CheckMessageBox(const MSGBOXPARAMSW* params, LPCWSTR checkText, BOOL* pfChecked) {
  if (params == nullptr) return 0;
  zel::ui::DialogModel model;
  // A failure here leaves the geometry of the thread's previous box in place.
  if (!zel::ui::BuildMessageBoxModel(*params, &model)) return 0;
  t_lastGeometry = NominalMessageBoxGeometry(model, checkText);
  t_lastLayout = LayOutCheckBox(*t_lastGeometry);
  // Read before Show, so another box run on this thread meanwhile could not change how this answer
  // is handled.
  const bool withCheckBox = t_lastLayout->checkBox.has_value();
  if (withCheckBox) {
    model.verificationText = checkText;
    model.verificationChecked = pfChecked != nullptr && *pfChecked != FALSE;
  }
  const zel::ui::DialogAnswer answer = zel::ui::CurrentPresenter()->Show(model);
  // Each click inverted the check box and stored its state; what the caller sees is the last.
  if (withCheckBox && answer.verification.has_value() && pfChecked != nullptr)
    *pfChecked = *answer.verification ? TRUE : FALSE;
  return model.Resolve(answer.button);
}

// The pointer refers to the calling thread's own storage, and the next box on that thread
// overwrites what it points to.
const CheckBoxLayoutInput* LastCheckMessageBoxGeometry() { return t_lastGeometry ? &*t_lastGeometry : nullptr; }
const CheckBoxLayout* LastCheckMessageBoxLayout() { return t_lastLayout ? &*t_lastLayout : nullptr; }

}  // namespace orvapiM
