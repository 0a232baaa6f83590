// Handles are small even numbers starting at 4, never reused while open, like the original's.
#include "platform/kernel/handle_table.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/win_error.h"

namespace zel::kernel {

namespace {
// Maps handle numbers to shared objects under one lock. Each insertion takes the next multiple of
// 4 (4, 8, 12), and removal does not give a number back. Lookups hand out a shared reference, so
// an object in use by one thread survives another thread closing its handle.
struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 4;
};
Table& TheTable() {
  static Table* table = new Table;  // outlives static destructors of callers
  return *table;
}
}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  const uintptr_t id = t.next;
  t.next += 4;
  t.objects.emplace(id, std::move(object));
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h) {
  // Declared before the lock guard and so destroyed after it: an object's destructor may use the
  // handle table without deadlocking.
  std::shared_ptr<KernelObject> dropped;  // released outside the lock
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.objects.end()) return false;
  dropped = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace zel::kernel

BOOL CloseHandle(HANDLE h) {
  if (!zel::kernel::RemoveHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
