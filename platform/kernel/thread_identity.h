// Who the calling thread is, as the kernel objects see it: a small id that is never 0 and
// never reused, and whether CreateThread started it.
#pragma once

#include "platform/base/win_types.h"

namespace zel::kernel {

DWORD CurrentThreadId();
DWORD NewThreadId();
bool IsKernelThread();
// Called first thing on a CreateThread thread, with the id CreateThread handed out.
void BecomeKernelThread(DWORD threadId);

}  // namespace zel::kernel
