// Objects a thread can wait on, and the one wait that every Win32 wait call is built from.
// All waitable state lives under one dispatcher lock so a wait-all can take several at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/kernel/handle_table.h"

namespace zel::kernel {

// Guards the state of every Waitable and the manual clock.
std::mutex& DispatcherLock();

struct Waiter;

class Waitable : public KernelObject {
 public:
  // Both run with DispatcherLock() held.
  virtual bool IsSignaledFor(DWORD threadId) const = 0;
  // Takes the object for a satisfied wait (an auto-reset event resets, a mutex gets its
  // owner); true when the object was an abandoned mutex.
  virtual bool Acquire(DWORD threadId) {
    (void)threadId;
    return false;
  }

 protected:
  // Call with DispatcherLock() held after the object may have become signalled.
  void WakeWaiters();

 private:
  friend class WaitRegistration;
  std::vector<Waiter*> m_waiters;
};

// Blocks until one (or, with waitAll, every) object is signalled and acquires it, or until
// the clock reaches the time-out; answers WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i or
// WAIT_TIMEOUT (wait_codes.h). No objects at all is a plain sleep.
DWORD WaitOnObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeoutMs);

// The waitable objects behind handles; false with ERROR_INVALID_HANDLE when one is not.
bool ResolveWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<Waitable>>& objects);

// Wakes every blocked waiter so it re-reads the clock; DispatcherLock() held.
void WakeAllWaiters();
// Earliest time-out (clock µs) among blocked waiters, or UINT64_MAX (also while a waiter that an
// object woke has yet to run); DispatcherLock() held.
ULONGLONG EarliestWaitDeadline();
// Blocked waits that have a time-out; DispatcherLock() held.
int TimedWaitsBlocked();
// For tests: blocks for real, up to realLimit, until at least count waits with a time-out
// are blocked, so that an Advance of the manual clock reaches them.
bool WaitForTimedWaiters(int count, std::chrono::milliseconds realLimit);
// Threads started by CreateThread that are neither finished nor blocked in a wait.
int RunnableKernelThreads();
// Counts a kernel thread's life for RunnableKernelThreads (called by the thread trampoline).
void KernelThreadStarted();
void KernelThreadFinished();
// Bumped on every signal and wait, so the manual clock can tell a quiet process.
ULONGLONG KernelActivity();

}  // namespace zel::kernel
