// One client connection's event queue and the thread that delivers it: events reach the
// client's sink one at a time, in order, on that thread only, never on the thread that caused them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/stack_server_records.h"

namespace sim {

using StackEventSink = std::function<void(const StackEvent&)>;

class StackSessionQueue {
 public:
  static std::shared_ptr<StackSessionQueue> Start(StackEventSink sink);
  ~StackSessionQueue();
  StackSessionQueue(const StackSessionQueue&) = delete;
  StackSessionQueue& operator=(const StackSessionQueue&) = delete;

  // Ignored once stopped.
  void Push(StackEvent event);
  // Nothing is delivered after the event running now, if any. From another thread this waits
  // for that event; on the delivery thread itself the thread ends once the sink returns.
  void Stop();
  // Waits until the queue is empty and no event is being delivered; at once on the delivery thread.
  void WaitIdle();
  bool IsIdle();
  bool OnDeliveryThread() const;

 private:
  explicit StackSessionQueue(StackEventSink sink);
  static void Run(std::shared_ptr<StackSessionQueue> self);

  StackEventSink m_sink;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<StackEvent> m_events;
  bool m_stopping = false;
  bool m_delivering = false;
  std::thread m_thread;
  std::thread::id m_threadId;
};

}  // namespace sim
