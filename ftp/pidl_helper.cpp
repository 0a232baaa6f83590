// CPidlHelper over the shell allocator.
#include "ftp/pidl_helper.h"

#include <cstring>

#include "platform/base/win_error.h"

namespace {

// Walks item-id lists by the two-byte count that opens each item and covers the whole item; a
// count of 0 is the terminator that ends each walk. The count is copied out because an item may
// start at an odd address. Copies and joins come from the shell allocator taken in the
// constructor, so they are given back through Free.
USHORT ItemBytes(LPCITEMIDLIST pidl) {
  USHORT cb;
  std::memcpy(&cb, pidl, sizeof cb);
  return cb;
}

}  // namespace

CPidlHelper::CPidlHelper() {
  if (SHGetMalloc(&m_pMalloc) != S_OK) m_pMalloc = nullptr;
}

CPidlHelper::~CPidlHelper() {
  if (m_pMalloc != nullptr) m_pMalloc->Release();
}

// On the terminator it returns the same address, as the count there is 0, so callers test the
// count before stepping.
LPITEMIDLIST CPidlHelper::GetNextItem(LPCITEMIDLIST pidl) {
  if (pidl == nullptr) return nullptr;
  const BYTE* p = reinterpret_cast<const BYTE*>(pidl) + ItemBytes(pidl);
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(p));
}

UINT CPidlHelper::GetSize(LPCITEMIDLIST pidl) {
  if (pidl == nullptr) return 0;
  // Starts with the terminator's 2 bytes: items of 4 and 6 bytes give 2 + 4 + 6 = 12.
  UINT cb = sizeof(USHORT);
  for (LPCITEMIDLIST p = pidl; ItemBytes(p) != 0; p = GetNextItem(p)) cb += ItemBytes(p);
  return cb;
}

LPITEMIDLIST CPidlHelper::GetLastItem(LPCITEMIDLIST pidl) {
  if (pidl == nullptr) return nullptr;
  LPCITEMIDLIST last = nullptr;
  for (LPCITEMIDLIST p = pidl; ItemBytes(p) != 0; p = GetNextItem(p)) last = p;
  return const_cast<LPITEMIDLIST>(last);
}

void CPidlHelper::Free(LPITEMIDLIST pidl) {
  if (pidl != nullptr && m_pMalloc != nullptr) m_pMalloc->Free(pidl);
}

LPITEMIDLIST CPidlHelper::Copy(LPCITEMIDLIST pidl) {
  if (pidl == nullptr || m_pMalloc == nullptr) return nullptr;
  const UINT cb = GetSize(pidl);
  auto* copy = static_cast<LPITEMIDLIST>(m_pMalloc->Alloc(cb));
  if (copy != nullptr) std::memcpy(copy, pidl, cb);
  return copy;
}

LPITEMIDLIST CPidlHelper::Concatenate(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) {
  if (pidl1 == nullptr) return Copy(pidl2);
  if (pidl2 == nullptr) return Copy(pidl1);
  if (m_pMalloc == nullptr) return nullptr;
  // Leaves out the first terminator, which would end the joined list early: sizes 12 and 8 give 10
  // + 8 = 18 bytes.
  const UINT cb1 = GetSize(pidl1) - sizeof(USHORT);
  const UINT cb2 = GetSize(pidl2);
  auto* joined = static_cast<BYTE*>(m_pMalloc->Alloc(cb1 + cb2));
  if (joined == nullptr) return nullptr;
  std::memcpy(joined, pidl1, cb1);
  std::memcpy(joined + cb1, pidl2, cb2);
  return reinterpret_cast<LPITEMIDLIST>(joined);
}
