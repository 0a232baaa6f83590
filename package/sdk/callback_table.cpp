// Each thread counts the handlers of each table it is inside, so a clear waits for the other
// threads but never for the callback it is called from.
#include "package/sdk/callback_table.h"

#include <algorithm>
#include <vector>

namespace zel::package::sdk {
namespace {
thread_local std::vector<const CallbackTable*> t_inside;

int InsideOnThisThread(const CallbackTable* table) {
  return static_cast<int>(std::count(t_inside.begin(), t_inside.end(), table));
}
}  // namespace

void CallbackTable::Set(sim::StackEventKind kind, CallbackHandler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handlers[kind] = std::move(handler);
}

void CallbackTable::Clear(sim::StackEventKind kind) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_handlers.erase(kind);
  WaitForOthers(lock);
}

void CallbackTable::ClearAll() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_handlers.clear();
  WaitForOthers(lock);
}

void CallbackTable::WaitForOthers(std::unique_lock<std::mutex>& lock) {
  const int own = InsideOnThisThread(this);
  m_finished.wait(lock, [&] { return m_running == own; });
}

void CallbackTable::Deliver(const sim::StackEvent& event) {
  CallbackHandler handler;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handlers.find(event.kind);
    if (it == m_handlers.end()) return;
    handler = it->second;
    ++m_running;
  }
  t_inside.push_back(this);
  handler(event);
  t_inside.pop_back();
  // Notified under the lock: a waiter may release the table as soon as it can run.
  std::lock_guard<std::mutex> lock(m_mutex);
  --m_running;
  m_finished.notify_all();
}

}  // namespace zel::package::sdk
