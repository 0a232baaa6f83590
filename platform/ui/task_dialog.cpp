// Task dialogs as dialog models, with the notification sequence of the original.
#include "platform/ui/task_dialog.h"

#include "platform/base/win_error.h"
#include "platform/module/resource.h"
#include "platform/text/utf.h"
#include "platform/ui/live_task_dialog.h"
#include "platform/ui/presenter.h"

namespace {

using zel::ui::DialogButton;
using zel::ui::DialogModel;

// Turns a TASKDIALOGCONFIG into a DialogModel and gets it answered. BuildModel resolves texts,
// buttons and defaults first, so a config it rejects fails before the callback or the presenter is
// called. A config that IsLiveTaskDialog accepts goes to RunLiveTaskDialog; otherwise the
// presenter shows the model in rounds, its answer is replayed to the callback as notifications,
// and the callback may refuse the button and so cause another round.
constexpr int kMaxRounds = 16;
constexpr UINT kTimerPeriodMs = 200;

struct CommonButton {
  TASKDIALOG_COMMON_BUTTON_FLAGS flag;
  int id;
  const char16_t* text;
};
// Table order is the order in which common buttons are appended, whatever the flag values: Cancel
// and Yes together give Yes, then Cancel.
constexpr CommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK, u"OK"},          {TDCBF_YES_BUTTON, IDYES, u"&Yes"},
    {TDCBF_NO_BUTTON, IDNO, u"&No"},         {TDCBF_CANCEL_BUTTON, IDCANCEL, u"Cancel"},
    {TDCBF_RETRY_BUTTON, IDRETRY, u"&Retry"}, {TDCBF_CLOSE_BUTTON, IDCLOSE, u"&Close"},
};

// A text or a string resource of the instance; false for an id that is not there.
bool TextOf(HINSTANCE instance, PCWSTR s, std::u16string* out) {
  out->clear();
  if (s == nullptr) return true;
  if (!IS_INTRESOURCE(s)) {
    *out = std::u16string(s, zel::text::WideLength(s));
    return true;
  }
  LPCWSTR resource = nullptr;
  // With a buffer size of 0 LoadStringW stores a pointer to the resource itself instead of
  // copying. That text need not be NUL-terminated, so the returned length bounds it.
  const int length = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(s)),
                                 reinterpret_cast<LPWSTR>(&resource), 0);
  if (length <= 0) return false;
  *out = std::u16string(resource, static_cast<size_t>(length));
  return true;
}

bool ButtonsOf(HINSTANCE instance, const TASKDIALOG_BUTTON* items, UINT count, std::vector<DialogButton>* out) {
  if (count > 0 && items == nullptr) return false;
  for (UINT i = 0; i < count; ++i) {
    DialogButton b;
    b.id = items[i].nButtonID;
    if (!TextOf(instance, items[i].pszButtonText, &b.text)) return false;
    out->push_back(std::move(b));
  }
  return true;
}

bool BuildModel(const TASKDIALOGCONFIG& c, DialogModel* m) {
  m->kind = zel::ui::DialogKind::TaskDialog;
  m->style = static_cast<UINT>(c.dwFlags);
  if (!TextOf(c.hInstance, c.pszWindowTitle, &m->caption) ||
      !TextOf(c.hInstance, c.pszMainInstruction, &m->instruction) ||
      !TextOf(c.hInstance, c.pszContent, &m->text) || !TextOf(c.hInstance, c.pszExpandedInformation, &m->expandedText) ||
      !TextOf(c.hInstance, c.pszFooter, &m->footer) ||
      !TextOf(c.hInstance, c.pszVerificationText, &m->verificationText) ||
      !ButtonsOf(c.hInstance, c.pButtons, c.cButtons, &m->buttons) ||
      !ButtonsOf(c.hInstance, c.pRadioButtons, c.cRadioButtons, &m->radios))
    return false;
  for (const auto& common : kCommonButtons)
    if (c.dwCommonButtons & common.flag) m->buttons.push_back({common.id, common.text});
  if (m->buttons.empty()) m->buttons.push_back({IDOK, u"OK"});
  // A default id that no button has falls back to the first button: Yes and No with nDefaultButton
  // 0 give IDYES.
  m->defaultButton = m->HasButton(c.nDefaultButton) ? c.nDefaultButton : m->buttons.front().id;
  if (m->HasButton(IDCANCEL) || (c.dwFlags & TDF_ALLOW_DIALOG_CANCELLATION)) m->cancelButton = IDCANCEL;
  m->commandLinks = (c.dwFlags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON)) != 0;
  if (!m->radios.empty() && !(c.dwFlags & TDF_NO_DEFAULT_RADIO_BUTTON)) {
    m->defaultRadio = m->radios.front().id;
    for (const auto& r : m->radios)
      if (r.id == c.nDefaultRadioButton) m->defaultRadio = r.id;
  }
  m->verificationChecked = (c.dwFlags & TDF_VERIFICATION_FLAG_CHECKED) != 0;
  // With TDF_USE_HICON_MAIN the icon is a handle, not a resource id, so mainIcon stays 0.
  if (!(c.dwFlags & TDF_USE_HICON_MAIN) && c.pszMainIcon && IS_INTRESOURCE(c.pszMainIcon))
    m->mainIcon = static_cast<WORD>(reinterpret_cast<uintptr_t>(c.pszMainIcon));
  return true;
}

}  // namespace

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verificationChecked) {
  if (config == nullptr || config->cbSize != sizeof(TASKDIALOGCONFIG)) return E_INVALIDARG;
  DialogModel model;
  if (!BuildModel(*config, &model)) return E_INVALIDARG;
  if (zel::ui::IsLiveTaskDialog(*config)) {
    // Read before the model is moved away. RunLiveTaskDialog hands back only a button, so the
    // caller gets these starting values.
    const int radio = model.defaultRadio;
    const bool verification = model.verificationChecked;
    const HRESULT hr = zel::ui::RunLiveTaskDialog(*config, std::move(model), button);
    if (hr == S_OK && radioButton) *radioButton = radio;
    if (hr == S_OK && verificationChecked) *verificationChecked = verification ? TRUE : FALSE;
    return hr;
  }
  auto notify = [&](UINT msg, WPARAM w, LPARAM l) {
    return config->pfCallback ? config->pfCallback(nullptr, msg, w, l, config->lpCallbackData) : S_OK;
  };
  notify(TDN_DIALOG_CONSTRUCTED, 0, 0);
  notify(TDN_CREATED, 0, 0);
  auto presenter = zel::ui::CurrentPresenter();
  int radio = model.defaultRadio;
  bool verification = model.verificationChecked;
  int ended = 0;
  // Each S_FALSE from the callback costs a round; after kMaxRounds refusals the call gives up with
  // E_FAIL, so a presenter that keeps giving a refused button cannot loop forever.
  for (int round = 0; round < kMaxRounds && ended == 0; ++round) {
    const zel::ui::DialogAnswer answer = presenter->Show(model);
    // Ticks are replayed after the answer with computed elapsed times: timerTicks 3 gives 200, 400
    // and 600.
    if (config->dwFlags & TDF_CALLBACK_TIMER)
      for (unsigned tick = 1; tick <= answer.timerTicks; ++tick) notify(TDN_TIMER, tick * kTimerPeriodMs, 0);
    // Only a change to one of the model's radio buttons is notified; an unknown id leaves the
    // selection as it was.
    if (answer.radio && *answer.radio != radio) {
      for (const auto& r : model.radios) {
        if (r.id == *answer.radio) {
          radio = r.id;
          notify(TDN_RADIO_BUTTON_CLICKED, static_cast<WPARAM>(radio), 0);
        }
      }
    }
    if (!model.verificationText.empty() && answer.verification && *answer.verification != verification) {
      verification = *answer.verification;
      notify(TDN_VERIFICATION_CLICKED, verification ? 1 : 0, 0);
    }
    // Radio and check box notifications come before this one, so the callback knows those choices
    // when it judges the button.
    const int clicked = model.Resolve(answer.button);
    if (notify(TDN_BUTTON_CLICKED, static_cast<WPARAM>(clicked), 0) != S_FALSE) ended = clicked;
    // The next round shows the dialog as the user left it.
    model.defaultRadio = radio;
    model.verificationChecked = verification;
  }
  notify(TDN_DESTROYED, 0, 0);
  // On failure the caller's output variables stay untouched.
  if (ended == 0) return E_FAIL;
  if (button) *button = ended;
  if (radioButton) *radioButton = radio;
  if (verificationChecked) *verificationChecked = verification ? TRUE : FALSE;
  return S_OK;
}
