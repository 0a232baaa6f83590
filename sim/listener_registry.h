// The world's event listeners. Delivery runs outside every lock, and removing a listener
// (even from inside its own callback) returns only when no other thread is still running it,
// so whatever the callback captured may be destroyed right after.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/world_event.h"

namespace sim {

using SubscriptionToken = std::uint64_t;
using WorldListener = std::function<void(const WorldEvent&)>;

class ListenerRegistry {
 public:
  SubscriptionToken Add(WorldListener listener);
  // Unknown or already removed tokens are ignored.
  void Remove(SubscriptionToken token);
  void RemoveAll();
  // Calls every listener present when delivery starts, unless it is removed before its turn.
  void Deliver(const WorldEvent& event);

 private:
  struct Entry;
  void DeactivateAndWait(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Entry>& entry);

  std::mutex m_mutex;
  std::condition_variable m_callbackFinished;
  std::vector<std::shared_ptr<Entry>> m_entries;
  SubscriptionToken m_nextToken = 1;  // never reused, so a stale token cannot remove a newcomer
};

}  // namespace sim
