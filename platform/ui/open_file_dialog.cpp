// The open-file dialog over the current presenter.
#include "platform/ui/open_file_dialog.h"

#include <string>

#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/ui/presenter.h"

namespace {

// Shows an open-file dialog through the current presenter and writes the chosen path back into the
// caller's record. GetOpenFileNameW checks the record, builds the model, then asks until a path
// passes, the user cancels or the attempts run out. The outcome is kept per thread in
// t_dialogError, which Fail or the success path sets before returning and CommDlgExtendedError
// reads.
thread_local DWORD t_dialogError = 0;

BOOL Fail(DWORD error) {
  t_dialogError = error;
  return FALSE;
}

// False for a list that does not end within OFN_MAX_FILTER_CHARS.
bool ReadFilters(LPCWSTR list, std::vector<zel::ui::FileDialogFilter>& filters) {
  if (list == nullptr) return true;
  size_t at = 0;
  auto next = [&](std::u16string& out) {
    out.clear();
    while (at < OFN_MAX_FILTER_CHARS && list[at] != 0) out += list[at++];
    if (at >= OFN_MAX_FILTER_CHARS) return false;
    // Steps over the terminator, so the next call starts at the following string; the calls share
    // one position, which makes the limit hold for the whole list.
    ++at;
    return true;
  };
  for (;;) {
    zel::ui::FileDialogFilter filter;
    if (!next(filter.name)) return false;
    if (filter.name.empty()) return true;
    if (!next(filter.pattern)) return false;
    filters.push_back(std::move(filter));
  }
}

std::u16string Text(LPCWSTR s) { return s != nullptr ? std::u16string(s) : std::u16string(); }

size_t NameOffset(const std::u16string& path) {
  // The colon counts as a separator, so "C:a.txt" has its name at offset 2.
  const size_t slash = path.find_last_of(u"\\/:");
  return slash == std::u16string::npos ? 0 : slash + 1;
}

// 0 when the name part has no extension.
size_t ExtensionOffset(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  // A dot before the name belongs to a folder: in "d.x/file" the dot is at 1 and the name at 4, so
  // the result is 0.
  return dot == std::u16string::npos || dot < NameOffset(path) ? 0 : dot + 1;
}

bool IsExistingFile(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  if (ofn == nullptr || ofn->lStructSize < sizeof(OPENFILENAMEW)) return Fail(CDERR_STRUCTSIZE);
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);
  zel::ui::FileDialogModel model;
  if (!ReadFilters(ofn->lpstrFilter, model.filters)) return Fail(CDERR_INITIALIZATION);
  model.title = Text(ofn->lpstrTitle);
  model.filterIndex = ofn->nFilterIndex;
  model.initialFolder = Text(ofn->lpstrInitialDir);
  model.defaultExtension = Text(ofn->lpstrDefExt);
  model.flags = ofn->Flags;
  for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i] != 0; ++i) model.fileName += ofn->lpstrFile[i];
  if (model.fileName.size() == ofn->nMaxFile) model.fileName.clear();  // not terminated: no usable name

  for (int attempt = 0; attempt < OFN_MAX_ATTEMPTS; ++attempt) {
    const zel::ui::FileDialogAnswer answer = zel::ui::CurrentPresenter()->ShowFileDialog(model);
    if (!answer.chosen || answer.path.empty()) return Fail(0);
    std::u16string path = answer.path;
    // Added before the existence test, so that the test sees the path that would be returned.
    if (ExtensionOffset(path) == 0 && !model.defaultExtension.empty()) path += u"." + model.defaultExtension;
    if ((ofn->Flags & OFN_FILEMUSTEXIST) != 0 && !IsExistingFile(path)) {
      model.fileName = answer.path;
      continue;
    }
    if (path.size() + 1 > ofn->nMaxFile) {
      const size_t needed = path.size() + 1;
      // One WCHAR holds the size, so it is capped at 0xFFFF; index 0 exists because nMaxFile is
      // known to be at least 1.
      ofn->lpstrFile[0] = static_cast<WCHAR>(needed > 0xFFFF ? 0xFFFF : needed);
      return Fail(FNERR_BUFFERTOOSMALL);
    }
    path.copy(ofn->lpstrFile, path.size());
    ofn->lpstrFile[path.size()] = 0;
    ofn->nFileOffset = static_cast<WORD>(NameOffset(path));
    ofn->nFileExtension = static_cast<WORD>(ExtensionOffset(path));
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
      const std::u16string name = path.substr(NameOffset(path));
      // A title too long for its buffer is cut, unlike the path: with nMaxFileTitle 5, "photo.png"
      // becomes "phot".
      const size_t n = name.size() < ofn->nMaxFileTitle ? name.size() : ofn->nMaxFileTitle - 1;
      name.copy(ofn->lpstrFileTitle, n);
      ofn->lpstrFileTitle[n] = 0;
    }
    t_dialogError = 0;
    return TRUE;
  }
  // Running out of attempts is reported like a cancel.
  return Fail(0);
}

DWORD CommDlgExtendedError() { return t_dialogError; }
