// The process-wide record of shell actions.
#include "platform/shell/shell_actions.h"

#include <mutex>

namespace zel::shell {
namespace {

constexpr size_t kMaxActions = 4096;

struct ActionLog {
  std::mutex lock;
  std::vector<ShellAction> actions;
};

ActionLog& Log() {
  static ActionLog log;
  return log;
}

}  // namespace

std::vector<ShellAction> RecordedShellActions() {
  std::lock_guard<std::mutex> hold(Log().lock);
  return Log().actions;
}

void ClearShellActions() {
  std::lock_guard<std::mutex> hold(Log().lock);
  Log().actions.clear();
}

void RecordShellAction(ShellAction action) {
  std::lock_guard<std::mutex> hold(Log().lock);
  if (Log().actions.size() < kMaxActions) Log().actions.push_back(std::move(action));
}

}  // namespace zel::shell
