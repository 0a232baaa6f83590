// SetTimer / KillTimer. Timers live in their thread's queue and come due on the clock;
// WM_TIMER is made when the queue is read, so a late reader gets one message, not a backlog.
#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock_wait.h"
#include "platform/kernel/thread_identity.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
constexpr ULONGLONG kMinimumElapse = 10;
constexpr ULONGLONG kMaximumElapse = 0x7FFFFFFF;

// The queue a window's timers live in; StateLock held. Only the owner thread may set them.
MessageQueue* TimerQueueOf(HWND hwnd) {
  const Window* w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->threadId != kernel::CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return FindQueue(w->threadId);
}

std::vector<Timer>::iterator FindTimer(MessageQueue& q, HWND hwnd, UINT_PTR id) {
  return std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

bool ThreadTimerIdInUse(const MessageQueue& q, UINT_PTR id) {
  return std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
}
}  // namespace

}  // namespace zel::window

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  using namespace zel::window;
  auto self = CurrentQueue();
  std::lock_guard<std::mutex> g(StateLock());
  MessageQueue* q = hwnd ? TimerQueueOf(hwnd) : self.get();
  if (!q) return 0;
  if (!hwnd && (id == 0 || !ThreadTimerIdInUse(*q, id))) {
    do {
      id = q->nextThreadTimerId++;
    } while (id == 0 || ThreadTimerIdInUse(*q, id));
  }
  const ULONGLONG elapse = std::clamp<ULONGLONG>(elapseMs, kMinimumElapse, kMaximumElapse);
  const ULONGLONG due = zel::clock::NowUs() / 1000 + elapse;
  auto existing = FindTimer(*q, hwnd, id);
  if (existing != q->timers.end()) {
    *existing = Timer{hwnd, id, elapse, due, proc};
  } else {
    q->timers.push_back(Timer{hwnd, id, elapse, due, proc});
  }
  return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  using namespace zel::window;
  auto self = CurrentQueue();
  std::lock_guard<std::mutex> g(StateLock());
  MessageQueue* q = hwnd ? TimerQueueOf(hwnd) : self.get();
  if (!q) return FALSE;
  auto timer = FindTimer(*q, hwnd, id);
  if (timer == q->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q->timers.erase(timer);
  q->signal->SetPresent(q->PresentKinds());
  return TRUE;
}
