// The shell's task allocator (SHGetMalloc), the allocator that owns item-id lists.
#pragma once

#include "platform/base/win_types.h"

// The calls the system makes on the allocator. Counted: Release of the last reference ends it.
struct IMalloc {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual LPVOID Alloc(SIZE_T cb) = 0;  // NULL when out of memory
  virtual void Free(LPVOID pv) = 0;     // NULL is ignored
 protected:
  ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;

// S_OK with a new reference in *ppMalloc; E_INVALIDARG for a NULL argument.
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
