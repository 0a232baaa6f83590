// The presenter for the command line: draws each dialog as a box of text on the error stream
// and, when the input is a terminal, reads the user's choice; otherwise it takes the default
// button (and the default radio and check-box state) and says so.
#pragma once

#include <cstdio>
#include <mutex>

#include "platform/ui/presenter.h"

namespace zel::ui {

class ConsolePresenter : public Presenter {
 public:
  enum class Input { Auto, Interactive, NonInteractive };  // Auto: interactive on a terminal
  explicit ConsolePresenter(std::FILE* in = stdin, std::FILE* out = stderr, Input input = Input::Auto);

  DialogAnswer Show(const DialogModel& model) override;
  // Draws a bar; the console offers no way to cancel.
  bool UpdateProgress(const ProgressState& state) override;
  // Reads a path only when interactive; otherwise nothing is chosen.
  FileDialogAnswer ShowFileDialog(const FileDialogModel& model) override;

 private:
  bool Interactive() const;
  // A number from 1 to count, or 0 for the default (an empty line, end of input, or three
  // answers that were not a choice).
  int ReadChoice(const char* prompt, int count, int defaultChoice);
  bool ReadYesNo(const char* prompt, bool defaultValue);

  std::FILE* m_in;
  std::FILE* m_out;
  Input m_input;
  std::mutex m_lock;
  int m_lastPercent = -1;
  size_t m_lastStatusWidth = 0;
};

}  // namespace zel::ui
