// Thread-local slots: an index is valid for every thread at once. Each allocation bumps the
// slot's generation, so a reused index reads as null in threads that stored to its old use.
#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/thread.h"

namespace {
constexpr DWORD kSlotCount = 1088;

struct Slots {
  std::mutex lock;
  std::vector<bool> used = std::vector<bool>(kSlotCount, false);
  std::vector<ULONGLONG> generation = std::vector<ULONGLONG>(kSlotCount, 0);
};
Slots& TheSlots() {
  static Slots* slots = new Slots;
  return *slots;
}

struct Value {
  ULONGLONG generation = 0;
  LPVOID value = nullptr;
};
thread_local std::vector<Value> t_values;

// The slot's current generation, or 0 (never valid) when the index is not allocated.
ULONGLONG LiveGeneration(DWORD index) {
  auto& s = TheSlots();
  std::lock_guard<std::mutex> g(s.lock);
  return index < kSlotCount && s.used[index] ? s.generation[index] : 0;
}
}  // namespace

DWORD TlsAlloc() {
  auto& s = TheSlots();
  std::lock_guard<std::mutex> g(s.lock);
  for (DWORD i = 0; i < kSlotCount; ++i) {
    if (s.used[i]) continue;
    s.used[i] = true;
    ++s.generation[i];
    return i;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
  auto& s = TheSlots();
  std::lock_guard<std::mutex> g(s.lock);
  if (index >= kSlotCount || !s.used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.used[index] = false;
  return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
  const ULONGLONG generation = LiveGeneration(index);
  if (generation == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (index >= t_values.size() || t_values[index].generation != generation) return nullptr;
  return t_values[index].value;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  const ULONGLONG generation = LiveGeneration(index);
  if (generation == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= t_values.size()) t_values.resize(index + 1);
  t_values[index] = Value{generation, value};
  return TRUE;
}
