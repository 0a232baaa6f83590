// The scripted presenter's open-file dialog: recorded as a template dialog and answered from
// the same script as every other dialog.
#include "platform/ui/scripted_presenter.h"

namespace zel::ui {
namespace {

DialogModel AsTemplateDialog(const FileDialogModel& file) {
  DialogModel model;
  model.kind = DialogKind::Template;
  model.templateId = FILEOPENORD;
  model.caption = file.title.empty() ? u"Open" : file.title;
  for (const FileDialogFilter& filter : file.filters) model.text += filter.name + u" (" + filter.pattern + u")\n";
  model.controls.push_back({edt1, file.fileName});
  model.buttons = {{IDOK, u"&Open"}, {IDCANCEL, u"Cancel"}};
  model.defaultButton = IDOK;
  model.cancelButton = IDCANCEL;
  model.style = file.flags;
  return model;
}

}  // namespace

FileDialogAnswer ScriptedPresenter::ShowFileDialog(const FileDialogModel& model) {
  const DialogAnswer answer = Show(AsTemplateDialog(model));
  const auto text = answer.texts.find(edt1);
  if (answer.button != IDOK || text == answer.texts.end()) return {};
  return {true, text->second};
}

}  // namespace zel::ui
