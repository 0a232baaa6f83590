// The presenter zelcfg puts in front of the current one while a device's folders are open: it
// passes every dialog on and keeps the text of the last box that only tells (an OK button
// alone), which is the reason a failed job gave its user, for the command's own error line.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/presenter.h"

namespace zelcfg {

class JobBoxRecorder : public zel::ui::Presenter {
 public:
  explicit JobBoxRecorder(std::shared_ptr<zel::ui::Presenter> next) : m_next(std::move(next)) {}

  zel::ui::DialogAnswer Show(const zel::ui::DialogModel& model) override;
  bool UpdateProgress(const zel::ui::ProgressState& state) override { return m_next->UpdateProgress(state); }
  zel::ui::FileDialogAnswer ShowFileDialog(const zel::ui::FileDialogModel& model) override {
    return m_next->ShowFileDialog(model);
  }

  // The kept text (UTF-8, its lines joined by ": "), emptied; empty when no such box came.
  std::string TakeReason();

 private:
  std::shared_ptr<zel::ui::Presenter> m_next;
  std::mutex m_lock;
  std::u16string m_reason;
};

}  // namespace zelcfg
