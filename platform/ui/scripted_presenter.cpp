// The scripted presenter.
#include "platform/ui/scripted_presenter.h"

namespace zel::ui {

// Plays back a prepared user: Answer queues replies, Show takes them in order and records what it
// was shown, and two predicates decide when a progress dialog is cancelled or a live button
// pressed. One mutex guards the script, the records and the predicates, so a test may read them
// while another thread runs dialogs.
void ScriptedPresenter::Answer(DialogAnswer answer) {
  std::lock_guard<std::mutex> g(m_lock);
  m_script.push_back(std::move(answer));
}

// Leaves the locking to Answer; m_lock is not recursive, so taking it here too would deadlock.
void ScriptedPresenter::AnswerButton(int button) {
  DialogAnswer answer;
  answer.button = button;
  Answer(std::move(answer));
}

void ScriptedPresenter::SetDefaultAnswer(DialogAnswer answer) {
  std::lock_guard<std::mutex> g(m_lock);
  m_default = std::move(answer);
}

size_t ScriptedPresenter::PendingAnswers() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_script.size();
}

std::vector<ScriptedPresenter::Record> ScriptedPresenter::Shown() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_shown;
}

void ScriptedPresenter::CancelProgressWhen(std::function<bool(const ProgressState&)> predicate) {
  std::lock_guard<std::mutex> g(m_lock);
  m_cancelProgress = std::move(predicate);
}

std::vector<ProgressState> ScriptedPresenter::ProgressUpdates() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_progress;
}

DialogAnswer ScriptedPresenter::Show(const DialogModel& model) {
  std::lock_guard<std::mutex> g(m_lock);
  // Starts with the default answer, which stands when the script is empty.
  Record record{model, m_default, false};
  if (!m_script.empty()) {
    record.answer = std::move(m_script.front());
    record.scripted = true;
    m_script.pop_front();
  }
  m_shown.push_back(record);
  return record.answer;
}

bool ScriptedPresenter::UpdateProgress(const ProgressState& state) {
  std::lock_guard<std::mutex> g(m_lock);
  m_progress.push_back(state);
  // The predicate runs with m_lock held, so it must not call back into this presenter.
  return m_cancelProgress && m_cancelProgress(state);
}

void ScriptedPresenter::PressLiveWhen(std::function<int(const LiveDialogState&)> predicate) {
  std::lock_guard<std::mutex> g(m_lock);
  m_pressLive = std::move(predicate);
}

std::vector<LiveDialogState> ScriptedPresenter::LiveUpdates() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_live;
}

int ScriptedPresenter::UpdateLiveDialog(const LiveDialogState& state) {
  std::lock_guard<std::mutex> g(m_lock);
  m_live.push_back(state);
  return m_pressLive ? m_pressLive(state) : 0;
}

}  // namespace zel::ui
