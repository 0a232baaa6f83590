// Template dialog models.
#include "platform/ui/template_dialog.h"

#include "platform/ui/presenter.h"

namespace zel::ui {

// Collects controls and buttons in one dialog model, shows it, and writes the user's answer back
// into that same model. Reads after showing therefore give what the user left, and showing it
// again starts from there. Setters create a control that is missing, while getters leave the model
// alone and return an empty text or the unchecked state.
TemplateDialog::TemplateDialog(UINT templateId, std::u16string caption) {
  m_model.kind = DialogKind::Template;
  m_model.templateId = templateId;
  m_model.caption = std::move(caption);
  m_model.cancelButton = IDCANCEL;  // Esc or the close box end every dialog with IDCANCEL
}

void TemplateDialog::SetCaption(std::u16string caption) { m_model.caption = std::move(caption); }

DialogControl* TemplateDialog::Find(int id) {
  for (auto& c : m_model.controls)
    if (c.id == id) return &c;
  return nullptr;
}

// The cast is sound because the other overload changes nothing itself; it only returns a pointer,
// which becomes const again here.
const DialogControl* TemplateDialog::Find(int id) const { return const_cast<TemplateDialog*>(this)->Find(id); }

DialogControl& TemplateDialog::FindOrAdd(int id) {
  if (DialogControl* c = Find(id)) return *c;
  m_model.controls.push_back({id, u"", BST_UNCHECKED, true});
  return m_model.controls.back();
}

void TemplateDialog::SetControlText(int id, std::u16string text) { FindOrAdd(id).text = std::move(text); }

std::u16string TemplateDialog::ControlText(int id) const {
  const DialogControl* c = Find(id);
  return c ? c->text : std::u16string();
}

void TemplateDialog::SetCheck(int id, int state) { FindOrAdd(id).check = state; }

int TemplateDialog::Check(int id) const {
  const DialogControl* c = Find(id);
  return c ? c->check : BST_UNCHECKED;
}

void TemplateDialog::EnableControl(int id, bool enabled) { FindOrAdd(id).enabled = enabled; }

void TemplateDialog::AddButton(int id, std::u16string text, bool isDefault) {
  m_model.buttons.push_back({id, std::move(text)});
  // Zero means no default yet, so the first button gets the role until one is added with
  // isDefault; the last such button wins.
  if (isDefault || m_model.defaultButton == 0) m_model.defaultButton = id;
}

int TemplateDialog::Show() {
  const DialogAnswer answer = CurrentPresenter()->Show(m_model);
  for (const auto& [id, text] : answer.texts) {
    DialogControl* c = Find(id);
    // Answers for unknown or disabled controls are dropped, so a script cannot change what a user
    // could not.
    if (c && c->enabled) c->text = text;
  }
  for (const auto& [id, state] : answer.checks) {
    DialogControl* c = Find(id);
    if (c && c->enabled) c->check = state;
  }
  // The texts and checks above are taken over whichever button ended the dialog, IDCANCEL
  // included.
  m_endButton = m_model.Resolve(answer.button);
  return m_endButton;
}

}  // namespace zel::ui
