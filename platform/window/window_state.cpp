// The shared window state, thread queues made on first use and retired at thread exit, and
// the signals that wake a thread waiting on its queue.
#include "platform/window/window_state.h"

#include <algorithm>

#include "platform/kernel/clock_wait.h"
#include "platform/kernel/thread_exit.h"
#include "platform/kernel/thread_identity.h"

namespace zel::window {

namespace {
// Retires the thread's queue when the thread ends: from the kernel's thread-exit hook for
// CreateThread threads, at thread-local destruction for the others.
struct QueueOwner {
  // Zero means there is nothing to retire. Retire resets it, so when both the exit hook and the
  // destructor run, the second does nothing.
  DWORD threadId = 0;
  void Retire() {
    if (threadId) RetireThreadQueue(threadId);
    threadId = 0;
  }
  ~QueueOwner() { Retire(); }
};
thread_local QueueOwner t_queueOwner;

void RetireCurrentThreadQueue() { t_queueOwner.Retire(); }

ULONGLONG NowMs() { return clock::NowUs() / 1000; }
}  // namespace

std::mutex& StateLock() {
  static std::mutex* lock = new std::mutex;  // outlives thread-exit clean-up at process end
  return *lock;
}

State& TheState() {
  static State* state = new State;
  return *state;
}

Window* FindWindowRecord(HWND hwnd) {
  auto& windows = TheState().windows;
  auto it = windows.find(hwnd);
  // Map nodes do not move, so the pointer survives other insertions and erasures. It dies with its
  // own record, which is why it must not be used after the lock is released.
  return it == windows.end() ? nullptr : &it->second;
}

MessageQueue* FindQueue(DWORD threadId) {
  auto& queues = TheState().queues;
  auto it = queues.find(threadId);
  // The map keeps ownership, so this raw pointer is good only while the lock is held.
  return it == queues.end() ? nullptr : it->second.get();
}

std::vector<HWND> BroadcastTargets() {
  std::vector<HWND> targets;
  for (const auto& [hwnd, w] : TheState().windows)
    if (w.IsTopLevel() && !w.destroying) targets.push_back(hwnd);
  return targets;
}

std::shared_ptr<MessageQueue> CurrentQueue() {
  const DWORD self = kernel::CurrentThreadId();
  std::lock_guard<std::mutex> g(StateLock());
  auto& slot = TheState().queues[self];
  // The slot is empty on first use or after the queue was retired. It is filled within the same
  // lock, so other threads never find a null queue.
  if (!slot) {
    kernel::AddThreadExitHook(RetireCurrentThreadQueue);
    slot = std::make_shared<MessageQueue>();
    slot->threadId = self;
    t_queueOwner.threadId = self;
  }
  return slot;
}

void RetireThreadQueue(DWORD threadId) {
  // The queue is moved out so that it outlives its map entry and its waiting senders can be
  // answered once the lock is released.
  std::shared_ptr<MessageQueue> queue;
  {
    std::lock_guard<std::mutex> g(StateLock());
    auto& s = TheState();
    for (auto it = s.windows.begin(); it != s.windows.end();) {
      if (it->second.threadId != threadId) {
        ++it;
        continue;
      }
      const HWND gone = it->first;
      std::erase_if(s.devices, [gone](const auto& d) { return d.second.hwnd == gone; });
      if (s.foreground == gone) s.foreground = nullptr;
      // The records are erased directly: no destruction messages are sent for windows that outlast
      // their thread.
      it = s.windows.erase(it);
    }
    s.focus.erase(threadId);
    auto q = s.queues.find(threadId);
    if (q == s.queues.end()) return;
    queue = std::move(q->second);
    s.queues.erase(q);
  }
  // Without an answer, the threads blocked on these sends would go on waiting for a thread that
  // has ended.
  for (auto& sent : queue->sent) sent->Answer(0);
}

void EnqueuePosted(MessageQueue& q, const MSG& msg) {
  q.posted.push_back(msg);
  q.signal->Arrived(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

WNDPROC WindowProcOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(StateLock());
  const Window* w = FindWindowRecord(hwnd);
  // The pointer is handed back by value so the caller can run the procedure without the lock.
  return w ? w->proc : nullptr;
}

DWORD WindowThreadOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(StateLock());
  const Window* w = FindWindowRecord(hwnd);
  return w ? w->threadId : 0;
}

void HandleSentMessages() {
  const DWORD self = kernel::CurrentThreadId();
  for (;;) {
    std::shared_ptr<SentMessage> next;
    {
      std::lock_guard<std::mutex> g(StateLock());
      MessageQueue* q = FindQueue(self);
      if (!q || q->sent.empty()) return;
      // The message leaves the queue before its procedure runs. A procedure that gets back into
      // this function then handles the next message, not the same one again.
      next = std::move(q->sent.front());
      q->sent.pop_front();
      q->signal->SetPresent(q->PresentKinds());
    }
    const WNDPROC proc = WindowProcOf(next->msg.hwnd);
    // A window that has gone in the meantime yields 0, so the sender is released either way.
    next->Answer(proc ? proc(next->msg.hwnd, next->msg.message, next->msg.wParam, next->msg.lParam) : 0);
  }
}

DWORD MessageQueue::PresentKinds() const {
  DWORD kinds = 0;
  // A pending quit counts as a posted message although it is not in the deque.
  if (!posted.empty() || quitPosted) kinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!sent.empty()) kinds |= QS_SENDMESSAGE;
  const ULONGLONG now = NowMs();
  // A timer counts from its due time on: due at 500, it is absent at 499 and present at 500.
  if (std::any_of(timers.begin(), timers.end(), [now](const Timer& t) { return t.dueMs <= now; })) kinds |= QS_TIMER;
  return kinds;
}

void SentMessage::Answer(LRESULT r) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  // The first answer stands. A later one is dropped, so a result the sender may already have read
  // cannot change.
  if (m_answered) return;
  m_result = r;
  m_answered = true;
  WakeWaiters();
}

LRESULT SentMessage::Result() const {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  return m_result;
}

bool QueueSignal::IsSignaledFor(DWORD) const {
  // Sent messages wake a waiting thread for as long as they wait to be handled.
  const DWORD present = m_whileAvailable ? m_present : (m_present & QS_SENDMESSAGE);
  // Say a posted message is present but already looked at, and the mask asks for posted ones.
  // m_new is 0, so the thread is woken only if it was armed with whileAvailable.
  return ((m_new | present) & m_mask) != 0;
}

void QueueSignal::Arrived(DWORD kinds) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  m_new |= kinds;
  m_present |= kinds;
  WakeWaiters();
}

void QueueSignal::Looked(DWORD presentKinds) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  // Looking uses up the arrivals; what is still queued counts only as present from now on.
  m_new = 0;
  m_present = presentKinds;
}

void QueueSignal::SetPresent(DWORD presentKinds) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  // m_new is left alone, so arrivals the thread has not yet looked at still count.
  m_present = presentKinds;
}

void QueueSignal::Arm(DWORD mask, bool whileAvailable) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  // The mask starts at 0, which matches no kind, so the signal has to be armed before a wait on it
  // can end.
  m_mask = mask;
  m_whileAvailable = whileAvailable;
}

}  // namespace zel::window
