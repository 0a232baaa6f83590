// Semaphores: a count between 0 and a maximum; each satisfied wait takes one.
#include "platform/base/win_error.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/sync.h"

namespace zel::kernel {

namespace {
// Implements semaphores as a counter that waits lower and ReleaseSemaphore raises.
// CreateSemaphoreW checks the range and hands CreateNamed a factory for the object. The dispatcher
// calls Acquire only after IsSignaledFor has answered true under the same lock, so the count
// cannot go below zero.
class Semaphore : public Waitable {
 public:
  Semaphore(LONG initial, LONG maximum) : m_count(initial), m_maximum(maximum) {}
  bool IsSignaledFor(DWORD) const override { return m_count > 0; }
  bool Acquire(DWORD) override {
    --m_count;
    return false;
  }
  BOOL Release(LONG count, LONG* previous) {
    std::lock_guard<std::mutex> g(DispatcherLock());
    if (count <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Comparing against the room left avoids the overflow that m_count + count could hit. With a
    // maximum of 5 and a count of 3, releasing 3 fails because 3 > 2, and neither the count nor
    // *previous changes.
    if (count > m_maximum - m_count) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return FALSE;
    }
    if (previous) *previous = m_count;
    m_count += count;
    WakeWaiters();
    return TRUE;
  }

 private:
  LONG m_count;
  const LONG m_maximum;
};
}  // namespace

}  // namespace zel::kernel

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  using zel::kernel::Semaphore;
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return zel::kernel::CreateNamed<Semaphore>(name,
                                             [&] { return std::make_shared<Semaphore>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  auto semaphore = zel::kernel::LookupHandleAs<zel::kernel::Semaphore>(handle);
  if (!semaphore) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return semaphore->Release(releaseCount, previousCount);
}
