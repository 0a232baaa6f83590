// One SDK object's registered callbacks. Delivery runs outside the lock; clearing (also from
// inside a callback) returns only when no callback of the table runs on another thread, so
// what a callback uses may be released as soon as the clear returns.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "sim/stack_server_records.h"

namespace zel::package::sdk {

using CallbackHandler = std::function<void(const sim::StackEvent&)>;

class CallbackTable {
 public:
  void Set(sim::StackEventKind kind, CallbackHandler handler);
  void Clear(sim::StackEventKind kind);
  void ClearAll();
  // Runs the handler of the event's kind, if one is set; nothing otherwise.
  void Deliver(const sim::StackEvent& event);

 private:
  void WaitForOthers(std::unique_lock<std::mutex>& lock);

  std::mutex m_mutex;
  std::condition_variable m_finished;
  std::map<sim::StackEventKind, CallbackHandler> m_handlers;
  int m_running = 0;  // handlers running now, on any thread
};

}  // namespace zel::package::sdk
