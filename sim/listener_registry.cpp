// Listener bookkeeping: each entry counts the threads inside its callback, and each thread
// remembers which callbacks it is inside, so a removal waits for the others but not for itself.
#include "sim/listener_registry.h"

#include <algorithm>

namespace sim {

struct ListenerRegistry::Entry {
  SubscriptionToken token = 0;
  WorldListener listener;
  bool active = true;  // guarded by the registry's mutex
  int running = 0;  // threads inside the callback; guarded by the registry's mutex
};

namespace {
// The callbacks the current thread is inside, innermost last.
thread_local std::vector<const void*> t_runningEntries;

int RunningOnThisThread(const void* entry) {
  return static_cast<int>(std::count(t_runningEntries.begin(), t_runningEntries.end(), entry));
}
}  // namespace

SubscriptionToken ListenerRegistry::Add(WorldListener listener) {
  auto entry = std::make_shared<Entry>();
  entry->listener = std::move(listener);
  std::lock_guard<std::mutex> lock(m_mutex);
  entry->token = m_nextToken++;
  m_entries.push_back(entry);
  return entry->token;
}

void ListenerRegistry::Remove(SubscriptionToken token) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [token](const auto& e) { return e->token == token; });
  if (it == m_entries.end()) return;
  std::shared_ptr<Entry> entry = *it;
  m_entries.erase(it);
  DeactivateAndWait(lock, entry);
}

void ListenerRegistry::RemoveAll() {
  std::unique_lock<std::mutex> lock(m_mutex);
  std::vector<std::shared_ptr<Entry>> removed;
  removed.swap(m_entries);
  for (const auto& entry : removed) DeactivateAndWait(lock, entry);
}

void ListenerRegistry::DeactivateAndWait(std::unique_lock<std::mutex>& lock,
                                         const std::shared_ptr<Entry>& entry) {
  entry->active = false;
  const int own = RunningOnThisThread(entry.get());
  m_callbackFinished.wait(lock, [&] { return entry->running == own; });
}

void ListenerRegistry::Deliver(const WorldEvent& event) {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    entries = m_entries;
  }
  for (const auto& entry : entries) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!entry->active) continue;
      ++entry->running;
    }
    t_runningEntries.push_back(entry.get());
    // Leaves the bookkeeping right even if a listener throws.
    struct Finish {
      ListenerRegistry* registry;
      Entry* entry;
      ~Finish() {
        t_runningEntries.pop_back();
        std::lock_guard<std::mutex> lock(registry->m_mutex);
        --entry->running;
        registry->m_callbackFinished.notify_all();
      }
    } finish{this, entry.get()};
    entry->listener(event);
  }
}

}  // namespace sim
