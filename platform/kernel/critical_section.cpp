// Critical sections over a recursive mutex; the struct keeps the owner and depth, as the
// original's does, for the code that looks at them.
#include <mutex>

#include "platform/kernel/sync.h"
#include "platform/kernel/thread_identity.h"

namespace zel::kernel {
struct CriticalSectionState {
  std::recursive_mutex mutex;
};
}  // namespace zel::kernel

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  cs->State = new zel::kernel::CriticalSectionState;
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  cs->State->mutex.lock();
  cs->OwningThread = zel::kernel::CurrentThreadId();
  ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs->State->mutex.try_lock()) return FALSE;
  cs->OwningThread = zel::kernel::CurrentThreadId();
  ++cs->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  cs->State->mutex.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete cs->State;
  cs->State = nullptr;
}
