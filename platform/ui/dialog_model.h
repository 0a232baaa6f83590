// What a presenter shows and what it answers: one model for message boxes, task dialogs and
// dialogs built from templates, and the state of a progress dialog.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/ui/dialog_ids.h"

namespace zel::ui {

enum class DialogKind { MessageBox, TaskDialog, Template };

struct DialogButton {
  int id = 0;
  std::u16string text;
};

struct DialogControl {
  int id = 0;
  std::u16string text;
  int check = BST_UNCHECKED;
  bool enabled = true;
};

struct DialogModel {
  DialogKind kind = DialogKind::MessageBox;
  std::u16string caption;
  std::u16string instruction;  // a task dialog's main instruction
  std::u16string text;         // the message, or a task dialog's content
  std::u16string expandedText;
  std::u16string footer;
  std::vector<DialogButton> buttons;
  int defaultButton = 0;
  int cancelButton = 0;  // what closing the dialog answers; 0 when it cannot be closed
  bool commandLinks = false;
  std::vector<DialogButton> radios;
  int defaultRadio = 0;  // 0: none selected
  std::u16string verificationText;  // empty: no verification check box
  bool verificationChecked = false;
  UINT style = 0;        // MB_* or TDF_* flags as the caller gave them
  WORD mainIcon = 0;     // a task dialog's icon resource id
  UINT templateId = 0;
  std::vector<DialogControl> controls;

  bool HasButton(int id) const;
  // The button a dialog ends with for an answer: the answer when it is one of the buttons,
  // otherwise what closing it gives, or the default button when it cannot be closed.
  int Resolve(int answeredButton) const;
};

struct DialogAnswer {
  int button = IDCANCEL;
  std::optional<int> radio;                  // the radio button chosen
  std::optional<bool> verification;          // the verification check box afterwards
  std::map<int, std::u16string> texts;       // control texts typed, by control id
  std::map<int, int> checks;                 // control check states, by control id
  unsigned timerTicks = 0;                   // task dialog timer notifications before answering
};

// A modeless progress dialog as the presenter sees it on opening, each change and closing.
struct ProgressState {
  enum class Phase { Opened, Changed, Closed };
  unsigned long long dialog = 0;  // tells simultaneous progress dialogs apart
  Phase phase = Phase::Opened;
  DWORD flags = 0;                // PROGDLG_*
  std::u16string title;
  std::array<std::u16string, 3> lines;
  std::u16string cancelMessage;
  ULONGLONG completed = 0;
  ULONGLONG total = 0;
  bool marquee = false;
  bool cancellable = true;
};

// "&Yes" -> "Yes", "&&" -> "&": the text without accelerator marks, for showing as plain text.
std::u16string WithoutAccelerators(const std::u16string& text);

}  // namespace zel::ui
