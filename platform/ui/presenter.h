// The presenter shows dialog models and answers for the user. One is current per process;
// by default the console presenter on stdin and stderr.
#pragma once

#include <memory>

#include "platform/ui/dialog_model.h"
#include "platform/ui/file_dialog_model.h"
#include "platform/ui/live_dialog_state.h"

namespace zel::ui {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // A modal dialog: returns when the user has answered.
  virtual DialogAnswer Show(const DialogModel& model) = 0;
  // A modeless progress dialog opened, changed or closed; true when the user has asked to cancel.
  virtual bool UpdateProgress(const ProgressState& state) = 0;
  // The open-file dialog (GetOpenFileNameW): returns when the user has chosen or cancelled.
  virtual FileDialogAnswer ShowFileDialog(const FileDialogModel& model) = 0;
  // A live task dialog opened, changed or closed, on the dialog's thread; answers a button to
  // press (0: none). A presenter that does not draw live dialogs leaves them to their owner.
  virtual int UpdateLiveDialog(const LiveDialogState& state) {
    (void)state;
    return 0;
  }
};

// Thread-safe. Returns the presenter that was current; null restores the console presenter.
std::shared_ptr<Presenter> SetPresenter(std::shared_ptr<Presenter> presenter);
std::shared_ptr<Presenter> CurrentPresenter();

// Makes a presenter current for a scope (a test body) and puts the previous one back.
class ScopedPresenter {
 public:
  explicit ScopedPresenter(std::shared_ptr<Presenter> presenter) : m_previous(SetPresenter(std::move(presenter))) {}
  ~ScopedPresenter() { SetPresenter(std::move(m_previous)); }
  ScopedPresenter(const ScopedPresenter&) = delete;
  ScopedPresenter& operator=(const ScopedPresenter&) = delete;

 private:
  std::shared_ptr<Presenter> m_previous;
};

}  // namespace zel::ui
