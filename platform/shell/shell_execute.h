// ShellExecuteW: opening a file with a verb. Opening a program (".exe", no verb or "open")
// starts it through CreateProcessW; there is no desktop here to open any other file on, so
// the request is recorded and answered the way the shell answers it: a value above 32 for a
// file that exists (or a program that started), SE_ERR_FNF (2) for one that does not,
// ERROR_BAD_FORMAT (11) for a program file that cannot run. Tests may script the next answers.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_PNF = 3;
inline constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
// What the shell answers for a file it opened.
inline constexpr INT_PTR SHELL_EXECUTE_OPENED = 42;

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int showCommand);

namespace zel::shell {

struct ShellExecuteCall {
  std::u16string verb;  // empty for no verb
  bool hasVerb = false;
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int showCommand = 0;
  INT_PTR result = 0;
};

// Process-wide and thread-safe; at most 4096 calls are kept.
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ClearShellExecuteCalls();
// The next call answers this value (whatever the file) instead of looking at the file.
void ScriptShellExecuteResult(INT_PTR result);

}  // namespace zel::shell
