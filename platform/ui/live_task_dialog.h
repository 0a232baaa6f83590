// The live form of TaskDialogIndirect: a dialog with a progress bar and a callback stays up
// as a window on the calling thread (with one child "Button" window per button) until a
// button is pressed or it is closed, taking TDM_ messages from any thread meanwhile.
#pragma once

#include "platform/ui/dialog_model.h"
#include "platform/ui/task_dialog.h"

namespace zel::ui {

bool IsLiveTaskDialog(const TASKDIALOGCONFIG& config);
// The model is the one TaskDialogIndirect built from the config. S_OK with the button it
// ended with; E_FAIL when the window could not be made.
HRESULT RunLiveTaskDialog(const TASKDIALOGCONFIG& config, DialogModel model, int* button);

}  // namespace zel::ui
