// What the open-file dialog shows (title, filters, folder, name, default extension, flags)
// and what the user answers: a chosen path or nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

// The open-file dialog's template and its file-name edit control: a presenter that keeps its
// dialogs as models (the scripted one) records the dialog under these ids and reads the
// chosen path from the answer's text of edt1 (button IDOK).
inline constexpr UINT FILEOPENORD = 1536;
inline constexpr int edt1 = 0x0480;

namespace zel::ui {

struct FileDialogFilter {
  std::u16string name;     // "Pictures"
  std::u16string pattern;  // "*.png;*.jpg"
};

struct FileDialogModel {
  std::u16string title;  // empty: "Open"
  std::vector<FileDialogFilter> filters;
  DWORD filterIndex = 0;  // 1-based, 0: the first
  std::u16string initialFolder;
  std::u16string fileName;  // the name the dialog starts with
  std::u16string defaultExtension;
  DWORD flags = 0;  // OFN_*
};

struct FileDialogAnswer {
  bool chosen = false;
  std::u16string path;
};

}  // namespace zel::ui
