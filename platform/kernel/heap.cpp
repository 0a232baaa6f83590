// The process heap over operator new, with the blocks it handed out remembered so that a
// foreign pointer is refused rather than freed.
#include "platform/kernel/heap.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {
std::atomic<bool> g_fail{false};
std::mutex g_lock;
std::set<void*>& Blocks() {
  static auto* blocks = new std::set<void*>;  // outlives static destructors of hosts
  return *blocks;
}
// A value no other handle has: the heap is not a kernel object.
HANDLE ProcessHeap() { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x50000)); }
}  // namespace

HANDLE GetProcessHeap() { return ProcessHeap(); }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != ProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (g_fail.load()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* block = ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & HEAP_ZERO_MEMORY) std::memset(block, 0, bytes);
  std::lock_guard<std::mutex> hold(g_lock);
  Blocks().insert(block);
  return block;
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block) {
  if (heap != ProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block == nullptr) return TRUE;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (Blocks().erase(block) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  ::operator delete(block);
  return TRUE;
}

namespace zel::kernel {
void SetHeapAllocFailure(bool fail) { g_fail = fail; }
}  // namespace zel::kernel
