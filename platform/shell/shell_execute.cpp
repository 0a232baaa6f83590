// The record of shell requests and the answers they get.
#include "platform/shell/shell_execute.h"

#include <deque>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/kernel/handle_table.h"
#include "platform/process/process.h"
#include "platform/text/wide_string.h"
#include "platform/shell/shell_actions.h"

namespace zel::shell {
namespace {

// Answers ShellExecuteW from the first source that applies: a scripted result, the outcome of
// starting a program, or the mere existence of the file. The request then goes into the shared
// action record and into the log here, which also keeps the directory, show command and result.
// One mutex guards both the log and the queue of scripted answers, and it is not held while a
// program starts.
constexpr size_t kMaxCalls = 4096;

struct ExecuteLog {
  std::mutex lock;
  std::vector<ShellExecuteCall> calls;
  std::deque<INT_PTR> scripted;
};

ExecuteLog& Log() {
  static ExecuteLog log;
  return log;
}

std::u16string Text(LPCWSTR s) { return s != nullptr ? std::u16string(s) : std::u16string(); }

// Opening a program runs it; every other file has no desktop here to be opened on.
bool IsProgramOpen(LPCWSTR verb, LPCWSTR file) {
  // A null verb counts as "open", but an empty string does not, so such a request is recorded
  // without starting anything.
  if (verb != nullptr && lstrcmpiW(verb, u"open") != 0) return false;
  const size_t length = std::u16string_view(file).size();
  // The length test comes first so that the pointer never lands before the start of a short name.
  // For "a.exe", length 5, the comparison begins at index 1; a bare ".exe" is no program.
  return length > 4 && lstrcmpiW(file + length - 4, u".exe") == 0;
}

// As the shell starts it: the quoted path, then the parameters as given.
INT_PTR StartProgram(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
  // The quotes keep a path with spaces as one argument: C:\a b\x.exe with /q becomes "C:\a
  // b\x.exe" /q.
  std::u16string commandLine = u"\"" + std::u16string(file) + u"\"";
  if (parameters != nullptr && parameters[0] != 0) commandLine += u" " + std::u16string(parameters);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write to its command line, hence the modifiable string buffer.
  if (!CreateProcessW(file, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory != nullptr && directory[0] != 0 ? directory : nullptr, &startup, &started)) {
    const DWORD error = GetLastError();
    // Errors without a code of their own are answered as access denied. These codes are all below
    // 33, which callers of ShellExecuteW read as failure.
    return error == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF
           : error == ERROR_BAD_EXE_FORMAT                                           ? ERROR_BAD_FORMAT
                                                                                      : SE_ERR_ACCESSDENIED;
  }
  // ShellExecuteW cannot hand these handles on, so they are closed here; the program keeps
  // running.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return SHELL_EXECUTE_OPENED;
}

}  // namespace

std::vector<ShellExecuteCall> ShellExecuteCalls() {
  std::lock_guard<std::mutex> hold(Log().lock);
  return Log().calls;
}

void ClearShellExecuteCalls() {
  std::lock_guard<std::mutex> hold(Log().lock);
  Log().calls.clear();
  // Unused scripted answers go too, or they would decide later calls.
  Log().scripted.clear();
}

void ScriptShellExecuteResult(INT_PTR result) {
  std::lock_guard<std::mutex> hold(Log().lock);
  Log().scripted.push_back(result);
}

}  // namespace zel::shell

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int showCommand) {
  using zel::shell::Log;
  INT_PTR result = 0;
  {
    // The inner block releases the lock before the program starts; the same lock is taken again
    // below, which would deadlock if it were still held.
    std::lock_guard<std::mutex> hold(Log().lock);
    if (!Log().scripted.empty()) {
      result = Log().scripted.front();
      Log().scripted.pop_front();
    }
  }
  if (result == 0)
    result = file != nullptr && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES
                 ? (zel::shell::IsProgramOpen(verb, file) ? zel::shell::StartProgram(file, parameters, directory)
                                                          : SHELL_EXECUTE_OPENED)
                 : SE_ERR_FNF;
  zel::shell::RecordShellAction({zel::shell::ShellActionSource::ShellExecute, zel::shell::Text(verb),
                                 zel::shell::Text(file), zel::shell::Text(parameters), hwnd});
  std::lock_guard<std::mutex> hold(Log().lock);
  // A full log keeps its oldest calls and drops the new one, but the caller still gets its answer.
  if (Log().calls.size() < zel::shell::kMaxCalls)
    Log().calls.push_back({zel::shell::Text(verb), verb != nullptr, zel::shell::Text(file),
                           zel::shell::Text(parameters), zel::shell::Text(directory), showCommand, result});
  return reinterpret_cast<HINSTANCE>(result);
}
