// Retrieving messages (sent ones first, then posted, WM_QUIT, due timers), dispatching them,
// and waiting for input together with kernel objects.
#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/clock_wait.h"
#include "platform/kernel/wait_codes.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
// Lets a thread read its own message queue, run what it reads and sleep until there is more.
// PeekMessageW and GetMessageW go through Retrieve, which handles sent messages and then picks one
// entry under StateLock. GetMessageW and the MsgWait functions sleep on the queue's signal, for no
// longer than the next timer allows. Retrieve and UntilNextTimer take StateLock themselves, so
// their caller must not hold it.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

ULONGLONG NowMs() { return clock::NowUs() / 1000; }

struct Filter {
  HWND hwnd;
  UINT min;
  UINT max;

  bool TakesWindow(HWND target) const {
    if (hwnd == kThreadMessagesOnly) return target == nullptr;
    return !hwnd || hwnd == target;
  }
  // Only min = max = 0 lifts the range: min 0x0400 with max 0 takes nothing, since no number is
  // both at least 0x0400 and at most 0.
  bool Takes(HWND target, UINT msg) const {
    return TakesWindow(target) && ((min == 0 && max == 0) || (msg >= min && msg <= max));
  }
  bool TakesQuit() const { return !hwnd || hwnd == kThreadMessagesOnly; }
};

// The next message the filter takes, removed when asked; StateLock held.
bool TakeQueued(MessageQueue& q, const Filter& f, bool remove, MSG* out) {
  auto posted = std::find_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return f.Takes(m.hwnd, m.message); });
  if (posted != q.posted.end()) {
    *out = *posted;
    if (remove) q.posted.erase(posted);
    return true;
  }
  // Reached only when no posted message matches, so matching messages come out before WM_QUIT even
  // if posted after PostQuitMessage.
  if (q.quitPosted && f.TakesQuit()) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {}};
    if (remove) q.quitPosted = false;
    return true;
  }
  const ULONGLONG now = NowMs();
  for (Timer& t : q.timers) {
    if (t.dueMs > now || !f.Takes(t.hwnd, WM_TIMER)) continue;
    *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), {}};
    // Counted from this read, not from the old due time: a 100 ms timer due at 1000 and read at
    // 1350 is next due at 1450.
    if (remove) t.dueMs = now + t.elapseMs;
    return true;
  }
  return false;
}

bool Retrieve(MessageQueue& q, const Filter& f, bool remove, MSG* out) {
  // Done before locking, because a window procedure run here may post or set a timer, which locks
  // the same non-recursive mutex.
  HandleSentMessages();
  std::lock_guard<std::mutex> g(StateLock());
  const bool found = TakeQueued(q, f, remove, out);
  // Told under the same lock, and even when nothing matched, so no post can slip in between the
  // look and its record.
  q.signal->Looked(q.PresentKinds());
  return found;
}

// Milliseconds until the earliest timer the filter takes is due (INFINITE for none).
DWORD UntilNextTimer(const MessageQueue& q, const Filter& f) {
  std::lock_guard<std::mutex> g(StateLock());
  const ULONGLONG now = NowMs();
  DWORD until = INFINITE;
  for (const Timer& t : q.timers)
    if (f.Takes(t.hwnd, WM_TIMER)) until = std::min<DWORD>(until, t.dueMs <= now ? 0 : static_cast<DWORD>(t.dueMs - now));
  return until;
}

bool FilterWindowExists(HWND hwnd) {
  if (!hwnd || hwnd == kThreadMessagesOnly || IsWindow(hwnd)) return true;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}
}  // namespace

}  // namespace zel::window

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  using namespace zel::window;
  if (!msg || !FilterWindowExists(hwnd)) return FALSE;
  auto q = CurrentQueue();
  return Retrieve(*q, Filter{hwnd, filterMin, filterMax}, (removeFlags & PM_REMOVE) != 0, msg) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  using namespace zel::window;
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!FilterWindowExists(hwnd)) return -1;
  auto q = CurrentQueue();
  const Filter f{hwnd, filterMin, filterMax};
  for (;;) {
    if (Retrieve(*q, f, true, msg)) return msg->message == WM_QUIT ? FALSE : TRUE;
    // With false, queued messages the filter refused do not count as new, so the loop sleeps
    // instead of spinning on them.
    q->signal->Arm(QS_ALLINPUT, false);
    zel::kernel::WaitOnObjects({q->signal}, false, UntilNextTimer(*q, f));
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  using namespace zel::window;
  if (!msg) return 0;
  // A timer's callback travels in lParam and replaces the window procedure; tested before hwnd
  // because a thread timer has none.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  const WNDPROC proc = WindowProcOf(msg->hwnd);
  if (!proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
  using namespace zel::window;
  // The queue's signal takes one wait slot, so at most MAXIMUM_WAIT_OBJECTS - 1 handles fit.
  if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<zel::kernel::Waitable>> objects;
  if (!zel::kernel::ResolveWaitables(count, handles, objects)) return WAIT_FAILED;
  auto q = CurrentQueue();
  // Added last so that its index is count: with two handles, input answers WAIT_OBJECT_0 + 2.
  objects.push_back(q->signal);
  const Filter all{nullptr, 0, 0};
  const ULONGLONG deadline = milliseconds == INFINITE ? zel::clock::kNoDeadline
                                                      : zel::clock::NowUs() + ULONGLONG{milliseconds} * 1000;
  for (;;) {
    DWORD wait = INFINITE;
    if (deadline != zel::clock::kNoDeadline) {
      const ULONGLONG now = zel::clock::NowUs();
      // Rounded up, so 1500 us left waits 2 ms; rounding down could time out before the deadline.
      wait = now >= deadline ? 0 : static_cast<DWORD>((deadline - now + 999) / 1000);
    }
    // A due timer is input; it is only looked for in a wait for any one thing.
    const DWORD untilTimer = (wakeMask & QS_TIMER) && !(flags & MWMO_WAITALL) ? UntilNextTimer(*q, all) : INFINITE;
    if (untilTimer == 0) return WAIT_OBJECT_0 + count;
    q->signal->Arm(wakeMask, (flags & MWMO_INPUTAVAILABLE) != 0);
    const DWORD r = zel::kernel::WaitOnObjects(objects, (flags & MWMO_WAITALL) != 0, std::min(wait, untilTimer));
    // A time-out caused by a timer goes round again: with wait 500 and untilTimer 120, the next
    // pass finds the timer due and reports input.
    if (r != WAIT_TIMEOUT || wait == 0 || untilTimer > wait) return r;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}
