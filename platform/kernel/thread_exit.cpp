// The hook list is short and only grows; a copy is taken so hooks run without the lock.
#include "platform/kernel/thread_exit.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace zel::kernel {

namespace {
struct Hooks {
  std::mutex lock;
  std::vector<ThreadExitHook> list;
};
Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;
  return *hooks;
}
}  // namespace

void AddThreadExitHook(ThreadExitHook hook) {
  auto& h = TheHooks();
  std::lock_guard<std::mutex> g(h.lock);
  if (std::find(h.list.begin(), h.list.end(), hook) == h.list.end()) h.list.push_back(hook);
}

void RunThreadExitHooks() {
  std::vector<ThreadExitHook> hooks;
  {
    auto& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    hooks = h.list;
  }
  for (ThreadExitHook hook : hooks) hook();
}

}  // namespace zel::kernel
