// The record of shell requests and the answers they get.
#include "platform/shell/shell_execute.h"

#include <deque>
#include <mutex>

#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/shell/shell_actions.h"

namespace zel::shell {
namespace {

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

}  // namespace

std::vector<ShellExecuteCall> ShellExecuteCalls() {
  std::lock_guard<std::mutex> hold(Log().lock);
  return Log().calls;
}

void ClearShellExecuteCalls() {
  std::lock_guard<std::mutex> hold(Log().lock);
  Log().calls.clear();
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
    std::lock_guard<std::mutex> hold(Log().lock);
    if (!Log().scripted.empty()) {
      result = Log().scripted.front();
      Log().scripted.pop_front();
    }
  }
  if (result == 0)
    result = file != nullptr && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES ? SHELL_EXECUTE_OPENED : SE_ERR_FNF;
  zel::shell::RecordShellAction({zel::shell::ShellActionSource::ShellExecute, zel::shell::Text(verb),
                                 zel::shell::Text(file), zel::shell::Text(parameters), hwnd});
  std::lock_guard<std::mutex> hold(Log().lock);
  if (Log().calls.size() < zel::shell::kMaxCalls)
    Log().calls.push_back({zel::shell::Text(verb), verb != nullptr, zel::shell::Text(file),
                           zel::shell::Text(parameters), zel::shell::Text(directory), showCommand, result});
  return reinterpret_cast<HINSTANCE>(result);
}
