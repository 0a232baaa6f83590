// Sending: a direct call on the owner thread; from another thread, a queued request the
// sender waits on while it goes on handling what is sent to itself.
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/clock_wait.h"
#include "platform/kernel/thread_identity.h"
#include "platform/kernel/wait_codes.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
// Milliseconds left until deadlineUs on the clock (INFINITE for none).
DWORD RemainingMs(ULONGLONG deadlineUs) {
  if (deadlineUs == clock::kNoDeadline) return INFINITE;
  const ULONGLONG now = clock::NowUs();
  return now >= deadlineUs ? 0 : static_cast<DWORD>((deadlineUs - now + 999) / 1000);
}

// False with the last error set when the window is gone or the time ran out.
bool SendToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT* result) {
  const DWORD owner = WindowThreadOf(hwnd);
  if (!owner) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (owner == kernel::CurrentThreadId()) {
    const WNDPROC proc = WindowProcOf(hwnd);
    *result = proc ? proc(hwnd, msg, wParam, lParam) : 0;
    return true;
  }
  auto self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {}});
  {
    std::lock_guard<std::mutex> g(StateLock());
    MessageQueue* q = FindQueue(owner);
    if (!q) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    q->sent.push_back(sent);
    q->signal->Arrived(QS_SENDMESSAGE);
  }
  const ULONGLONG deadline =
      timeoutMs == INFINITE ? clock::kNoDeadline : clock::NowUs() + ULONGLONG{timeoutMs} * 1000;
  std::vector<std::shared_ptr<kernel::Waitable>> objects{sent};
  if (!(flags & SMTO_BLOCK)) objects.push_back(self->signal);
  for (;;) {
    if (!(flags & SMTO_BLOCK)) self->signal->Arm(QS_SENDMESSAGE, false);
    const DWORD r = kernel::WaitOnObjects(objects, false, RemainingMs(deadline));
    if (r == WAIT_OBJECT_0) {
      *result = sent->Result();
      return true;
    }
    if (r == WAIT_OBJECT_0 + 1) {
      HandleSentMessages();
      continue;
    }
    // Left queued: the owner still handles it later, and its answer goes nowhere.
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
}

bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT* result) {
  if (hwnd != HWND_BROADCAST) return SendToWindow(hwnd, msg, wParam, lParam, flags, timeoutMs, result);
  std::vector<HWND> targets;
  {
    std::lock_guard<std::mutex> g(StateLock());
    targets = BroadcastTargets();
  }
  for (HWND target : targets) {
    LRESULT ignored = 0;
    SendToWindow(target, msg, wParam, lParam, flags, timeoutMs, &ignored);
  }
  *result = TRUE;
  return true;
}
}  // namespace

}  // namespace zel::window

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  zel::window::Send(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  LRESULT r = 0;
  const bool answered = zel::window::Send(hwnd, msg, wParam, lParam, flags, timeoutMs, &r);
  if (result) *result = answered ? static_cast<DWORD_PTR>(r) : 0;
  return answered ? TRUE : FALSE;
}
