// CPidlHelper: walks, measures, copies and joins shell item-id lists with the shell allocator.
#pragma once

#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_types.h"

class CPidlHelper {
 public:
  CPidlHelper();  // takes the shell allocator
  ~CPidlHelper();
  CPidlHelper(const CPidlHelper&) = delete;
  CPidlHelper& operator=(const CPidlHelper&) = delete;

  // The item after pidl's first one (by its byte count); NULL for NULL.
  static LPITEMIDLIST GetNextItem(LPCITEMIDLIST pidl);
  // The bytes of all items and the two-byte terminator; 0 for NULL.
  static UINT GetSize(LPCITEMIDLIST pidl);
  // The last item of a non-empty list, else NULL.
  static LPITEMIDLIST GetLastItem(LPCITEMIDLIST pidl);

  void Free(LPITEMIDLIST pidl);
  // NULL for NULL or when the allocator has no memory.
  LPITEMIDLIST Copy(LPCITEMIDLIST pidl);
  // The items of pidl1 followed by the whole pidl2; a copy of the other when one is NULL.
  LPITEMIDLIST Concatenate(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2);

 private:
  LPMALLOC m_pMalloc = nullptr;
};
