// The process heap: GetProcessHeap, HeapAlloc and HeapFree over the C++ heap, with a switch
// that makes allocations fail (ERROR_NOT_ENOUGH_MEMORY) for tests of the callers' paths.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

HANDLE GetProcessHeap();
// NULL with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had (or the switch is on), and
// with ERROR_INVALID_HANDLE for a heap other than the process heap.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// FALSE for a block this heap did not hand out; NULL is accepted.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);

namespace zel::kernel {
// While on, every HeapAlloc fails.
void SetHeapAllocFailure(bool fail);
}  // namespace zel::kernel
