// A live task dialog as the presenter sees it on opening, each change and closing: the model
// with its current texts, and the state of its progress bar and buttons.
#pragma once

#include <set>

#include "platform/base/win_types.h"
#include "platform/ui/dialog_model.h"

namespace zel::ui {

struct LiveDialogState {
  enum class Phase { Opened, Changed, Closed };
  HWND dialog = nullptr;  // the dialog window: WM_CLOSE or TDM_CLICK_BUTTON reach it from anywhere
  Phase phase = Phase::Opened;
  DialogModel model;           // caption, instruction, content, footer and button texts as shown now
  std::set<int> disabledButtons;
  bool marquee = false;         // the progress bar is a marquee
  bool marqueeRunning = false;
  int rangeMin = 0;
  int rangeMax = 100;
  int position = 0;
  int endedWith = 0;  // Closed: the button the dialog ended with (0: none)
};

}  // namespace zel::ui
