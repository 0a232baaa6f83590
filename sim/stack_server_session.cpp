// The delivery thread holds its own reference to the queue, so a client may close its session
// from inside its own callback: the thread then finishes that callback and ends by itself.
#include "sim/stack_server_session.h"

namespace sim {

StackSessionQueue::StackSessionQueue(StackEventSink sink) : m_sink(std::move(sink)) {}

std::shared_ptr<StackSessionQueue> StackSessionQueue::Start(StackEventSink sink) {
  std::shared_ptr<StackSessionQueue> queue(new StackSessionQueue(std::move(sink)));
  std::lock_guard<std::mutex> lock(queue->m_mutex);
  queue->m_thread = std::thread(&StackSessionQueue::Run, queue);
  queue->m_threadId = queue->m_thread.get_id();
  return queue;
}

StackSessionQueue::~StackSessionQueue() {
  if (m_thread.joinable()) m_thread.detach();  // only the delivery thread itself gets here joinable
}

void StackSessionQueue::Push(StackEvent event) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return;
    m_events.push_back(std::move(event));
  }
  m_changed.notify_all();
}

void StackSessionQueue::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return;
    m_stopping = true;
    m_events.clear();
  }
  m_changed.notify_all();
  if (OnDeliveryThread())
    m_thread.detach();
  else if (m_thread.joinable())
    m_thread.join();
}

void StackSessionQueue::WaitIdle() {
  if (OnDeliveryThread()) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stopping || (m_events.empty() && !m_delivering); });
}

bool StackSessionQueue::IsIdle() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_stopping || (m_events.empty() && !m_delivering);
}

bool StackSessionQueue::OnDeliveryThread() const { return std::this_thread::get_id() == m_threadId; }

void StackSessionQueue::Run(std::shared_ptr<StackSessionQueue> self) {
  {
    // Start() sets m_threadId under the lock; wait for it so OnDeliveryThread is right at once.
    std::lock_guard<std::mutex> lock(self->m_mutex);
  }
  std::unique_lock<std::mutex> lock(self->m_mutex);
  for (;;) {
    self->m_changed.wait(lock, [&] { return self->m_stopping || !self->m_events.empty(); });
    if (self->m_stopping) break;
    StackEvent event = std::move(self->m_events.front());
    self->m_events.pop_front();
    self->m_delivering = true;
    lock.unlock();
    self->m_sink(event);
    lock.lock();
    self->m_delivering = false;
    self->m_changed.notify_all();
  }
  lock.unlock();
  self->m_changed.notify_all();
}

}  // namespace sim
