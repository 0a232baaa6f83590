// Mutexes: owned by a thread, recursive, abandoned when the owner thread ends.
#include <algorithm>

#include "platform/base/win_error.h"
#include "platform/kernel/mutex_ownership.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/sync.h"
#include "platform/text/code_page.h"
#include "platform/kernel/thread_identity.h"

namespace zel::kernel {

namespace {
// Tracks each mutex's owner and depth, and for each thread the list of mutexes it owns. Acquire
// adds to the calling thread's list on first ownership, and the final Release takes the entry out
// and wakes waiters. When a thread ends, what is left on its list is abandoned, and the next
// thread to acquire such a mutex is told so once. The dispatcher lock guards all of this state.
class Mutex;

// The calling thread's owned mutexes; touched only by that thread, under DispatcherLock().
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> list;
  ~OwnedMutexes() { AbandonMutexesOfCurrentThread(); }
};
thread_local OwnedMutexes t_owned;

class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  bool IsSignaledFor(DWORD threadId) const override { return m_owner == 0 || m_owner == threadId; }
  // The caller holds DispatcherLock() and has seen IsSignaledFor answer true; ownership by another
  // thread is not checked here.
  bool Acquire(DWORD threadId) override {
    if (m_owner == threadId) {
      ++m_recursion;
      return false;
    }
    m_owner = threadId;
    m_recursion = 1;
    // A weak reference, so that owning a mutex does not keep it alive once its handles are gone.
    t_owned.list.push_back(weak_from_this());
    const bool abandoned = m_abandoned;
    m_abandoned = false;
    return abandoned;
  }
  BOOL Release(DWORD threadId) {
    std::lock_guard<std::mutex> g(DispatcherLock());
    if (m_owner != threadId) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    // Three acquisitions need three releases; only the last one frees the mutex.
    if (--m_recursion == 0) {
      m_owner = 0;
      Forget();
      WakeWaiters();
    }
    return TRUE;
  }
  // The owner thread ended; DispatcherLock() held.
  void Abandon() {
    m_owner = 0;
    m_recursion = 0;
    m_abandoned = true;
    WakeWaiters();
  }

 private:
  // Works on the calling thread's list, which is the right one because Release has checked
  // ownership. Entries of destroyed mutexes are swept out too.
  void Forget() {
    auto& list = t_owned.list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::weak_ptr<Mutex>& w) {
                                auto m = w.lock();
                                return !m || m.get() == this;
                              }),
               list.end());
  }
  DWORD m_owner = 0;
  int m_recursion = 0;
  bool m_abandoned = false;
};
}  // namespace

void AbandonMutexesOfCurrentThread() {
  std::lock_guard<std::mutex> g(DispatcherLock());
  for (auto& weak : t_owned.list)
    if (auto m = weak.lock()) m->Abandon();
  // Emptied so that the second run, from the thread_local destructor at thread exit, finds nothing
  // to abandon.
  t_owned.list.clear();
}

}  // namespace zel::kernel

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR name) {
  using namespace zel::kernel;
  return CreateNamed<Mutex>(name, [&] {
    auto mutex = std::make_shared<Mutex>();
    // Reached only for a new mutex: when the name already exists, bInitialOwner has no effect. For
    // a named mutex the names lock is held here, so the order is names lock, then
    // DispatcherLock().
    if (bInitialOwner) {
      std::lock_guard<std::mutex> g(DispatcherLock());
      mutex->Acquire(CurrentThreadId());
    }
    return mutex;
  });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL bInitialOwner, LPCSTR name) {
  if (!name) return CreateMutexW(sa, bInitialOwner, nullptr);
  const std::u16string wide = zel::text::AnsiToWide(name);
  return CreateMutexW(sa, bInitialOwner, wide.c_str());
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) { return zel::kernel::OpenNamed<zel::kernel::Mutex>(name); }

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = zel::kernel::LookupHandleAs<zel::kernel::Mutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return mutex->Release(zel::kernel::CurrentThreadId());
}
