// CreateThread over detached std::threads: the handle's object carries the exit code and the
// suspend count, and is what the routine's end signals.
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/base/win_error.h"
#include "platform/kernel/mutex_ownership.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/thread_exit.h"
#include "platform/kernel/thread_identity.h"
#include "platform/kernel/waitable.h"

namespace zel::kernel {

namespace {
// Runs each CreateThread routine on a detached std::thread and reports its end through a waitable
// Thread object. CreateThread builds that object, counts the thread as live and starts Run, which
// waits at the StartGate, calls the routine, cleans up and then signals. The suspend count, exit
// code and finished flag are guarded by DispatcherLock(). The new thread shares ownership of its
// object, so closing the handle early does not destroy it.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Holds a CREATE_SUSPENDED thread before its routine until ResumeThread.
class StartGate : public Waitable {
 public:
  explicit StartGate(int suspendCount) : m_suspendCount(suspendCount) {}
  bool IsSignaledFor(DWORD) const override { return m_suspendCount == 0; }
  // Answers the previous count; DispatcherLock() held.
  int Resume() {
    const int previous = m_suspendCount;
    // Waiters are woken only on the step from 1 to 0. Resuming a gate that is already open answers
    // 0 and changes nothing, so the count never goes negative.
    if (m_suspendCount > 0 && --m_suspendCount == 0) WakeWaiters();
    return previous;
  }

 private:
  int m_suspendCount;
};

class Thread : public Waitable {
 public:
  Thread(DWORD id, bool suspended) : m_id(id), m_gate(std::make_shared<StartGate>(suspended ? 1 : 0)) {}
  bool IsSignaledFor(DWORD) const override { return m_finished; }
  DWORD Id() const { return m_id; }
  DWORD ExitCode() {
    std::lock_guard<std::mutex> g(DispatcherLock());
    return m_finished ? m_exitCode : STILL_ACTIVE;
  }
  DWORD Resume() {
    std::lock_guard<std::mutex> g(DispatcherLock());
    return static_cast<DWORD>(m_gate->Resume());
  }
  void Run(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    BecomeKernelThread(m_id);
    WaitOnObjects({m_gate}, false, INFINITE);
    const DWORD exitCode = start(parameter);
    RunThreadExitHooks();
    AbandonMutexesOfCurrentThread();
    std::lock_guard<std::mutex> g(DispatcherLock());
    KernelThreadFinished();
    if (m_finished) return;  // terminated: the waiters were told then, with that code
    m_exitCode = exitCode;
    m_finished = true;
    WakeWaiters();
  }
  // A host thread cannot be killed safely: the thread is abandoned (it runs on, but its
  // handle is signalled now with the exit code given). False when it had ended already.
  bool Terminate(DWORD exitCode) {
    std::lock_guard<std::mutex> g(DispatcherLock());
    if (m_finished) return false;
    m_exitCode = exitCode;
    m_finished = true;
    WakeWaiters();
    return true;
  }

 private:
  const DWORD m_id;
  std::shared_ptr<StartGate> m_gate;
  DWORD m_exitCode = STILL_ACTIVE;
  bool m_finished = false;
};
}  // namespace

}  // namespace zel::kernel

HANDLE CreateThread(SECURITY_ATTRIBUTES*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    DWORD* threadId) {
  using zel::kernel::Thread;
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<Thread>(zel::kernel::NewThreadId(), (creationFlags & CREATE_SUSPENDED) != 0);
  // Counted before it starts, so an auto-advancing clock sees it as about to run.
  zel::kernel::KernelThreadStarted();
  try {
    std::thread([thread, start, parameter] { thread->Run(start, parameter); }).detach();
  } catch (const std::system_error&) {
    // No thread will run to lower the count, so the increment above is undone here.
    zel::kernel::KernelThreadFinished();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = thread->Id();
  return zel::kernel::InsertHandle(thread);
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = zel::kernel::LookupHandleAs<zel::kernel::Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  return thread->Resume();
}

BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
  auto thread = zel::kernel::LookupHandleAs<zel::kernel::Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  thread->Terminate(exitCode);
  return TRUE;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  auto thread = zel::kernel::LookupHandleAs<zel::kernel::Thread>(handle);
  if (!thread || !exitCode) {
    SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = thread->ExitCode();
  return TRUE;
}

DWORD GetThreadId(HANDLE handle) {
  // The pseudo-handle is a constant rather than a table entry, so it is answered before the
  // lookup.
  if (handle == zel::kernel::kCurrentThreadPseudoHandle) return GetCurrentThreadId();
  auto thread = zel::kernel::LookupHandleAs<zel::kernel::Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return thread->Id();
}

HANDLE GetCurrentThread() { return zel::kernel::kCurrentThreadPseudoHandle; }
DWORD GetCurrentThreadId() { return zel::kernel::CurrentThreadId(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
