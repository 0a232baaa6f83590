// Thread ids come from a counter in steps of 4, like the original's, so they never repeat.
#include "platform/kernel/thread_identity.h"

#include <atomic>

namespace zel::kernel {

namespace {
std::atomic<DWORD> g_nextThreadId{0x1000};
thread_local DWORD t_threadId = 0;
thread_local bool t_kernelThread = false;
}  // namespace

DWORD NewThreadId() { return g_nextThreadId.fetch_add(4); }

DWORD CurrentThreadId() {
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}

bool IsKernelThread() { return t_kernelThread; }

void BecomeKernelThread(DWORD threadId) {
  t_threadId = threadId;
  t_kernelThread = true;
}

}  // namespace zel::kernel
