// The answer rules every dialog kind shares.
#include "platform/ui/dialog_model.h"

#include <algorithm>

namespace zel::ui {

// Settles which button an answer stands for, and strips accelerator marks from texts.
bool DialogModel::HasButton(int id) const {
  return std::any_of(buttons.begin(), buttons.end(), [&](const DialogButton& b) { return b.id == id; });
}

int DialogModel::Resolve(int answeredButton) const {
  if (HasButton(answeredButton)) return answeredButton;
  if (cancelButton != 0) return cancelButton;
  if (defaultButton != 0) return defaultButton;
  return buttons.empty() ? answeredButton : buttons.front().id;
}

std::u16string WithoutAccelerators(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A mark is skipped and the next character copied untested, so the second & of a pair
    // survives; a & at the very end is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

}  // namespace zel::ui
