// IFileTransferOwner: what a job's progress window and its notify and hidden windows ask of
// the job they show: the parent window, and the abort or close that their events turn into.
#pragma once

#include "platform/base/win_types.h"

class IFileTransferOwner {
 public:
  // The parent of the progress dialog and of the notify window; NULL without one.
  virtual HWND GetOwnerWindow() = 0;
  // The user cancelled the progress dialog: the job aborts at its next step, never inside the
  // command that updated the window.
  virtual void RequestAbortAtNextStep() = 0;
  // The owner window was destroyed while the job ran: abort the job now.
  virtual void AbortForClosedOwner() = 0;
  // The stack server went down or came back: close the job's connection.
  virtual void CloseForStackChange() = 0;

 protected:
  ~IFileTransferOwner() = default;
};
