// WaitForSingleObject / WaitForMultipleObjects: handle checks, then the dispatcher's wait.
#include <algorithm>

#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/waitable.h"

// Checks the arguments of a wait and turns handles into shared objects before passing them to
// WaitOnObjects, which does the blocking. A single wait is a wait-any on an array of one, so both
// calls share the same checks and codes.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<zel::kernel::Waitable>> objects;
  if (!zel::kernel::ResolveWaitables(count, handles, objects)) return WAIT_FAILED;
  if (waitAll) {
    // A copy is sorted because the order of objects decides the index returned.
    auto sorted = objects;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);  // one object twice in a wait-all
      return WAIT_FAILED;
    }
  }
  return zel::kernel::WaitOnObjects(objects, waitAll != FALSE, milliseconds);
}
