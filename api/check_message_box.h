// CheckMessageBox: a message box with a check box under its text. The box goes to the dialog
// presenter with the check box as its verification check box; the layout the check box gets
// in a message box of the system's nominal metrics is worked out and kept for the thread.
#pragma once

#include "api/check_box_layout.h"
#include "platform/base/win_types.h"
#include "platform/ui/message_box_indirect.h"

namespace orvapiM {

// The box's result (0 when it cannot be shown). *pfChecked gives the check box's first state
// and gets its state when the box closes; it may be NULL (the check box then starts clear).
// No check-box text (NULL or empty) shows a plain message box.
int CheckMessageBox(const MSGBOXPARAMSW* params, LPCWSTR checkText, BOOL* pfChecked);

// The geometry of the last box the calling thread showed, before and after the check box's
// layout; nothing before the thread's first box.
const CheckBoxLayoutInput* LastCheckMessageBoxGeometry();
const CheckBoxLayout* LastCheckMessageBoxLayout();

// A message box laid out on nominal metrics (a 7 by 16 character cell, 75 by 23 buttons, an
// 18 by 18 menu cell), since there is no window system here to measure one.
CheckBoxLayoutInput NominalMessageBoxGeometry(const zel::ui::DialogModel& model, LPCWSTR checkText);

}  // namespace orvapiM
