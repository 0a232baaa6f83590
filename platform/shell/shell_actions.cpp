// The process-wide record of shell actions.
#include "platform/shell/shell_actions.h"

#include "platform/kernel/bounded_record_log.h"

namespace zel::shell {
namespace {

// The public functions forward to one function-local static log, built on first use;
// RecordShellAction moves its by-value argument in, which spares another copy of the strings.
constexpr size_t kMaxActions = 4096;

zel::kernel::BoundedRecordLog<ShellAction, kMaxActions>& Log() {
  static zel::kernel::BoundedRecordLog<ShellAction, kMaxActions> log;
  return log;
}

}  // namespace

std::vector<ShellAction> RecordedShellActions() { return Log().Records(); }

void ClearShellActions() { Log().Clear(); }

void RecordShellAction(ShellAction action) { Log().Add(std::move(action)); }

}  // namespace zel::shell
