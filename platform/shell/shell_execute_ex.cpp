// The recorded ShellExecuteExW.
#include "platform/shell/shell_execute_ex.h"

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_actions.h"
#include "platform/shell/shell_execute.h"

namespace {

// Checks the block, records the request, then judges lpFile: a name with a URL scheme opens when
// the registry has a key for that scheme, and any other name when it exists on disk. The outcome
// is reported both as a code in hInstApp and as the return value with the last error.
std::u16string Text(LPCWSTR s) { return s != nullptr ? std::u16string(s) : std::u16string(); }

// "mailto:" and the like: a scheme of two or more letters (one letter is a drive).
bool IsUrl(const std::u16string& file, std::u16string* scheme) {
  const size_t colon = file.find(u':');
  // In "C:\x" the colon is at index 1, so it is a path; in "mailto:a" it is at 6 and the scheme is
  // "mailto".
  if (colon == std::u16string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char16_t c = file[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
          c == u'.'))
      return false;
  }
  *scheme = file.substr(0, colon);
  return true;
}

// Only the existence of the key counts; its values and its command are not read.
bool HasHandler(const std::u16string& scheme) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, scheme.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW) || info->lpFile == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string file = Text(info->lpFile);
  // Recorded after the block is checked but before the outcome is known, so a failed open leaves a
  // record and a malformed block does not.
  zel::shell::RecordShellAction(
      {zel::shell::ShellActionSource::ShellExecuteEx, Text(info->lpVerb), file, Text(info->lpParameters), info->hwnd});
  info->hProcess = nullptr;
  INT_PTR answer = SHELL_EXECUTE_OPENED;
  DWORD error = ERROR_SUCCESS;
  std::u16string scheme;
  if (IsUrl(file, &scheme)) {
    if (!HasHandler(scheme)) {
      answer = SE_ERR_NOASSOC;
      error = ERROR_NO_ASSOCIATION;
    }
  } else if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    answer = SE_ERR_FNF;
    error = ERROR_FILE_NOT_FOUND;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(answer);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
