// SHGetMalloc: one counted allocator object per call, over the task allocator.
#include "platform/shell/shell_malloc.h"

#include <atomic>

#include "platform/base/win_error.h"
#include "platform/file/task_memory.h"

namespace {

class TaskAllocator final : public IMalloc {
 public:
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  LPVOID Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void Free(LPVOID pv) override { CoTaskMemFree(pv); }

 private:
  std::atomic<ULONG> m_refs{1};
};

}  // namespace

HRESULT SHGetMalloc(LPMALLOC* ppMalloc) {
  if (ppMalloc == nullptr) return E_INVALIDARG;
  *ppMalloc = new TaskAllocator();
  return S_OK;
}
