// SHGetMalloc: one counted allocator object per call, over the task allocator.
#include "platform/shell/shell_malloc.h"

#include "platform/base/win_error.h"
#include "platform/com/ref_counted.h"
#include "platform/file/task_memory.h"

namespace {

class TaskAllocator final : public zel::com::RefCounted<TaskAllocator, IMalloc> {
 public:
  LPVOID Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void Free(LPVOID pv) override { CoTaskMemFree(pv); }
};

}  // namespace

HRESULT SHGetMalloc(LPMALLOC* ppMalloc) {
  if (ppMalloc == nullptr) return E_INVALIDARG;
  *ppMalloc = new TaskAllocator();
  return S_OK;
}
