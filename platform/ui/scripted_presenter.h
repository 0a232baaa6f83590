// The presenter for tests: records every dialog shown and every progress change, answers
// from a queue of scripted answers, and when the queue is empty answers the default answer
// (IDCANCEL unless set otherwise), marking the record as unscripted.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ui/presenter.h"

namespace zel::ui {

class ScriptedPresenter : public Presenter {
 public:
  struct Record {
    DialogModel model;
    DialogAnswer answer;
    bool scripted = false;
  };

  void Answer(DialogAnswer answer);
  void AnswerButton(int button);
  void SetDefaultAnswer(DialogAnswer answer);
  size_t PendingAnswers() const;
  std::vector<Record> Shown() const;

  // The user cancels progress dialogs from the first change for which the predicate holds
  // (an empty predicate: never, the default).
  void CancelProgressWhen(std::function<bool(const ProgressState&)> predicate);
  std::vector<ProgressState> ProgressUpdates() const;

  // Live task dialogs: every state is recorded; the user presses the button the predicate
  // answers (0: none; an empty predicate: never, the default).
  void PressLiveWhen(std::function<int(const LiveDialogState&)> predicate);
  std::vector<LiveDialogState> LiveUpdates() const;

  DialogAnswer Show(const DialogModel& model) override;
  int UpdateLiveDialog(const LiveDialogState& state) override;
  bool UpdateProgress(const ProgressState& state) override;
  FileDialogAnswer ShowFileDialog(const FileDialogModel& model) override;

 private:
  mutable std::mutex m_lock;
  std::deque<DialogAnswer> m_script;
  DialogAnswer m_default;
  std::vector<Record> m_shown;
  std::function<bool(const ProgressState&)> m_cancelProgress;
  std::vector<ProgressState> m_progress;
  std::function<int(const LiveDialogState&)> m_pressLive;
  std::vector<LiveDialogState> m_live;
};

}  // namespace zel::ui
