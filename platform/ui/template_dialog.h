// A dialog built from a dialog template: controls by id whose texts and check states the code
// sets before showing it and reads afterwards, and the button that ended it.
#pragma once

#include <string>

#include "platform/base/win_types.h"
#include "platform/ui/dialog_model.h"

namespace zel::ui {

class TemplateDialog {
 public:
  explicit TemplateDialog(UINT templateId, std::u16string caption = u"");

  void SetCaption(std::u16string caption);
  // Adds the control when it is new.
  void SetControlText(int id, std::u16string text);
  std::u16string ControlText(int id) const;  // "" for a control that is not there
  void SetCheck(int id, int state);          // BST_*
  int Check(int id) const;
  void EnableControl(int id, bool enabled);
  void AddButton(int id, std::u16string text, bool isDefault = false);

  // Shows it with the current presenter and takes over what the user typed and checked in
  // enabled controls. Returns the button that ended it; closing it is IDCANCEL.
  int Show();
  int EndButton() const { return m_endButton; }
  const DialogModel& Model() const { return m_model; }

 private:
  DialogControl* Find(int id);
  const DialogControl* Find(int id) const;
  DialogControl& FindOrAdd(int id);

  DialogModel m_model;
  int m_endButton = 0;
};

}  // namespace zel::ui
