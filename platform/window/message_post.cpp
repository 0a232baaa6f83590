// Posting: to a window's owner queue, to a thread, to every top-level window, and the quit
// flag. Queues are bounded as the original's are.
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread_identity.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
// Puts messages into thread queues without waiting for them to be handled. PostMessageW resolves a
// window to its owner's queue, PostThreadMessageW names the thread, and both end in PostToQueue,
// which refuses a message once this many are waiting. Lookup and enqueueing share one hold of
// StateLock, so the queue found is the queue filled. PostQuitMessage sets a flag instead of adding
// an entry.
constexpr size_t kMaxPostedMessages = 10000;

// StateLock held.
BOOL PostToQueue(MessageQueue* q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (q->posted.size() >= kMaxPostedMessages) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  EnqueuePosted(*q, MSG{hwnd, msg, wParam, lParam, GetTickCount(), {}});
  return TRUE;
}

BOOL PostToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Window* w = FindWindowRecord(hwnd);
  MessageQueue* q = w ? FindQueue(w->threadId) : nullptr;
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostToQueue(q, hwnd, msg, wParam, lParam);
}
}  // namespace

}  // namespace zel::window

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace zel::window;
  // Ahead of the lock, which PostThreadMessageW takes itself.
  if (!hwnd) return PostThreadMessageW(zel::kernel::CurrentThreadId(), msg, wParam, lParam);
  std::lock_guard<std::mutex> g(StateLock());
  if (hwnd != HWND_BROADCAST) return PostToWindow(hwnd, msg, wParam, lParam);
  // A window whose queue is full is passed over, and the answer is still TRUE.
  for (HWND target : BroadcastTargets()) PostToWindow(target, msg, wParam, lParam);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace zel::window;
  // Only the caller's own queue is made on demand; another thread without one gives
  // ERROR_INVALID_THREAD_ID.
  if (threadId == zel::kernel::CurrentThreadId()) CurrentQueue();
  std::lock_guard<std::mutex> g(StateLock());
  MessageQueue* q = FindQueue(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostToQueue(q, nullptr, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  using namespace zel::window;
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> g(StateLock());
  // The posted limit does not apply, so a full queue cannot refuse it; a second call just replaces
  // the exit code.
  q->quitPosted = true;
  q->quitCode = exitCode;
  q->signal->Arrived(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}
