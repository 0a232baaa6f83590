// The count of deletions left to fail.
#include "platform/registry/delete_faults.h"

#include <atomic>

namespace zel::registry {
namespace {
std::atomic<unsigned> g_failures{0};
}  // namespace

void ScriptDeleteFailures(unsigned count) { g_failures = count; }

bool ConsumeDeleteFailure() {
  unsigned left = g_failures.load();
  while (left > 0 && !g_failures.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

}  // namespace zel::registry
