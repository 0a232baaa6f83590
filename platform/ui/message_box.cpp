// Message boxes as dialog models.
#include "platform/ui/message_box.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "platform/ui/presenter.h"

namespace {

using zel::ui::DialogButton;

// Turns message box arguments into a DialogModel, has the current presenter show it, and maps the
// answer back to a button id. MessageBoxA widens its texts and calls MessageBoxW, so both follow
// one path. The button sets are indexed by the low type bits and must stay in the order of the
// values MB_OK to MB_CANCELTRYCONTINUE.
const std::vector<DialogButton>* ButtonsFor(UINT type) {
  static const std::vector<DialogButton> sets[] = {
      {{IDOK, u"OK"}},
      {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}},
      {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}},
      {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}},
      {{IDYES, u"&Yes"}, {IDNO, u"&No"}},
      {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}},
      {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}},
  };
  const UINT set = type & MB_TYPEMASK;
  // Seven sets exist, so mask values 7 to 15 give null and the build fails.
  return set < std::size(sets) ? &sets[set] : nullptr;
}

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s, zel::text::WideLength(s)) : std::u16string(); }

}  // namespace

namespace zel::ui {

bool BuildMessageBoxModel(LPCWSTR text, LPCWSTR caption, UINT type, DialogModel* model) {
  const auto* buttons = ButtonsFor(type);
  if (buttons == nullptr) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return false;
  }
  *model = DialogModel{};
  model->kind = DialogKind::MessageBox;
  model->caption = caption ? Text(caption) : u"Error";
  model->text = Text(text);
  model->buttons = *buttons;
  model->style = type;
  // MB_DEFBUTTON2, 0x100, becomes index 1; an index the set does not have falls back to the first
  // button.
  const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  model->defaultButton = model->buttons[defaultIndex < model->buttons.size() ? defaultIndex : 0].id;
  // Yes/No and Abort/Retry/Ignore leave cancelButton at 0, which makes Resolve fall back to the
  // default button.
  if (model->HasButton(IDCANCEL))
    model->cancelButton = IDCANCEL;
  else if (model->buttons.size() == 1)
    model->cancelButton = IDOK;
  return true;
}

}  // namespace zel::ui

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  zel::ui::DialogModel model;
  if (!zel::ui::BuildMessageBoxModel(text, caption, type, &model)) return 0;
  const zel::ui::DialogAnswer answer = zel::ui::CurrentPresenter()->Show(model);
  return model.Resolve(answer.button);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::u16string wideText = text ? zel::text::AnsiToWide(text) : std::u16string();
  const std::u16string wideCaption = caption ? zel::text::AnsiToWide(caption) : std::u16string();
  // Null is passed on as null, because a null caption becomes "Error" while an empty one stays
  // empty.
  return MessageBoxW(owner, text ? wideText.c_str() : nullptr, caption ? wideCaption.c_str() : nullptr, type);
}
