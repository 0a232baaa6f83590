// What the shell was asked to do with files: every ShellExecute, ShellExecuteEx and context
// menu command is recorded here, since nothing is really opened, printed or mailed.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::shell {

enum class ShellActionSource { ShellExecute, ShellExecuteEx, ContextMenu };

struct ShellAction {
  ShellActionSource source = ShellActionSource::ShellExecute;
  std::u16string verb;  // empty for the default verb
  std::u16string file;
  std::u16string parameters;
  HWND owner = nullptr;
};

// Process-wide and thread-safe; at most 4096 actions are kept (later ones are dropped).
std::vector<ShellAction> RecordedShellActions();
void ClearShellActions();
void RecordShellAction(ShellAction action);

}  // namespace zel::shell
