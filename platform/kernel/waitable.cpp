// The dispatcher: one lock over all waitable state, one condition variable per blocked
// waiter, woken by the objects it waits on and by the clock. Nothing spins.
#include "platform/kernel/waitable.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/base/win_error.h"
#include "platform/kernel/clock_wait.h"
#include "platform/kernel/thread_identity.h"
#include "platform/kernel/wait_codes.h"

namespace zel::kernel {

struct Waiter {
  std::condition_variable cv;
  ULONGLONG deadline = clock::kNoDeadline;
  bool woken = false;  // an object it waits on changed; it has yet to run and look
};

namespace {
struct Dispatcher {
  std::mutex lock;
  std::vector<Waiter*> blocked;
  int blockedKernelThreads = 0;
  std::condition_variable blockedChanged;  // for tests that wait for waiters to block
};
Dispatcher& TheDispatcher() {
  static Dispatcher* d = new Dispatcher;  // outlives static destructors of waiting callers
  return *d;
}
std::atomic<int> g_liveKernelThreads{0};
std::atomic<ULONGLONG> g_activity{0};

// Needs DispatcherLock() held, so that testing and taking form one step. For wait-any the lowest
// signalled index wins and only that object is taken.
std::optional<DWORD> TryAcquire(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                                DWORD threadId) {
  if (!waitAll) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i]->IsSignaledFor(threadId)) continue;
      const bool abandoned = objects[i]->Acquire(threadId);
      return static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
    }
    return std::nullopt;
  }
  // Without this an empty wait-all would succeed at once instead of sleeping until its time-out.
  if (objects.empty()) return std::nullopt;
  // All objects are tested before the first is taken, so a failed wait-all leaves every one
  // untouched.
  for (const auto& o : objects)
    if (!o->IsSignaledFor(threadId)) return std::nullopt;
  std::optional<DWORD> firstAbandoned;
  // Every object is acquired even after an abandoned one is found. If only the second of two was
  // abandoned, the answer is 0x80 + 1 = 0x81.
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i]->Acquire(threadId) && !firstAbandoned) firstAbandoned = static_cast<DWORD>(i);
  return firstAbandoned ? WAIT_ABANDONED_0 + *firstAbandoned : WAIT_OBJECT_0;
}
}  // namespace

// Enrols a waiter with each object it waits on and with the dispatcher for its lifetime.
class WaitRegistration {
 public:
  // Runs with DispatcherLock() held. The object list is kept by reference, so it must outlive the
  // registration.
  WaitRegistration(const std::vector<std::shared_ptr<Waitable>>& objects, Waiter& waiter)
      : m_objects(objects), m_waiter(waiter), m_kernelThread(IsKernelThread()) {
    for (const auto& o : m_objects) o->m_waiters.push_back(&m_waiter);
    auto& d = TheDispatcher();
    d.blocked.push_back(&m_waiter);
    if (m_kernelThread) ++d.blockedKernelThreads;
    d.blockedChanged.notify_all();
  }
  ~WaitRegistration() {
    // Each call removes one entry, which matches the constructor when a wait-any lists the same
    // object twice.
    for (const auto& o : m_objects) Erase(o->m_waiters);
    auto& d = TheDispatcher();
    Erase(d.blocked);
    if (m_kernelThread) --d.blockedKernelThreads;
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  void Erase(std::vector<Waiter*>& list) {
    auto it = std::find(list.begin(), list.end(), &m_waiter);
    if (it != list.end()) list.erase(it);
  }
  const std::vector<std::shared_ptr<Waitable>>& m_objects;
  Waiter& m_waiter;
  const bool m_kernelThread;
};

std::mutex& DispatcherLock() { return TheDispatcher().lock; }

void Waitable::WakeWaiters() {
  ++g_activity;
  for (Waiter* w : m_waiters) {
    w->woken = true;
    w->cv.notify_one();
  }
}

DWORD WaitOnObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeoutMs) {
  const DWORD threadId = CurrentThreadId();
  std::unique_lock<std::mutex> lock(DispatcherLock());
  ++g_activity;
  if (auto r = TryAcquire(objects, waitAll, threadId)) return *r;
  if (timeoutMs == 0) return WAIT_TIMEOUT;
  Waiter waiter;
  if (timeoutMs != INFINITE) waiter.deadline = clock::NowUs() + ULONGLONG{timeoutMs} * 1000;
  WaitRegistration registration(objects, waiter);
  for (;;) {
    clock::BlockUntil(lock, waiter.cv, waiter.deadline);
    waiter.woken = false;
    if (auto r = TryAcquire(objects, waitAll, threadId)) return *r;
    if (waiter.deadline != clock::kNoDeadline && clock::NowUs() >= waiter.deadline) return WAIT_TIMEOUT;
  }
}

// The shared pointers keep the objects alive through the wait. On failure, those resolved before
// the bad handle stay in the list.
bool ResolveWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<Waitable>>& objects) {
  objects.reserve(objects.size() + count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookupHandleAs<Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    objects.push_back(std::move(object));
  }
  return true;
}

void WakeAllWaiters() {
  ++g_activity;
  for (Waiter* w : TheDispatcher().blocked) w->cv.notify_one();
}

ULONGLONG EarliestWaitDeadline() {
  ULONGLONG earliest = clock::kNoDeadline;
  for (const Waiter* w : TheDispatcher().blocked) {
    if (w->woken) return clock::kNoDeadline;  // it may be about to signal: time waits for it
    earliest = std::min(earliest, w->deadline);
  }
  return earliest;
}

int TimedWaitsBlocked() {
  const auto& blocked = TheDispatcher().blocked;
  return static_cast<int>(
      std::count_if(blocked.begin(), blocked.end(), [](const Waiter* w) { return w->deadline != clock::kNoDeadline; }));
}

bool WaitForTimedWaiters(int count, std::chrono::milliseconds realLimit) {
  std::unique_lock<std::mutex> lock(DispatcherLock());
  return TheDispatcher().blockedChanged.wait_for(lock, realLimit, [count] { return TimedWaitsBlocked() >= count; });
}

// The blocked count is a plain int changed under DispatcherLock(), so hold that lock here. A
// notified thread still counts as blocked until it leaves WaitOnObjects.
int RunnableKernelThreads() {
  return g_liveKernelThreads.load() - TheDispatcher().blockedKernelThreads;
}

void KernelThreadStarted() { ++g_liveKernelThreads; }
void KernelThreadFinished() { --g_liveKernelThreads; }
ULONGLONG KernelActivity() { return g_activity.load(); }

}  // namespace zel::kernel
