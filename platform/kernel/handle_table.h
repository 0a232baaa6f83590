// The process-wide handle table: every kernel object (event, mutex, thread, file, device,
// process, ...) is reached through a HANDLE that maps to a shared object here.
#pragma once

#include <memory>

#include "platform/base/last_error.h"
#include "platform/base/win_types.h"

namespace zel::kernel {

// Base of every object a HANDLE can name. Close runs when the last handle to it is closed.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE h);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(LookupHandle(h));
}
// Removes the handle; false (ERROR_INVALID_HANDLE) when it was not open.
bool RemoveHandle(HANDLE h);

}  // namespace zel::kernel

BOOL CloseHandle(HANDLE h);
