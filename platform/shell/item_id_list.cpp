// Item-id lists copied and joined byte for byte.
#include "platform/shell/item_id_list.h"

#include <cstring>

#include "platform/file/task_memory.h"

namespace {

USHORT ItemBytes(const BYTE* item) {
  USHORT cb;
  std::memcpy(&cb, item, sizeof cb);
  return cb;
}

// Bytes of the items, without the terminator.
size_t ItemsSize(LPCITEMIDLIST pidl) {
  if (pidl == nullptr) return 0;
  const auto* at = reinterpret_cast<const BYTE*>(pidl);
  size_t size = 0;
  for (USHORT cb = ItemBytes(at); cb != 0; cb = ItemBytes(at + size)) size += cb;
  return size;
}

}  // namespace

UINT ILGetSize(LPCITEMIDLIST pidl) {
  return pidl == nullptr ? 0 : static_cast<UINT>(ItemsSize(pidl) + sizeof(USHORT));
}

LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) { return pidl == nullptr ? nullptr : ILCombine(pidl, nullptr); }

LPITEMIDLIST ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) {
  if (pidl1 == nullptr && pidl2 == nullptr) return nullptr;
  const size_t first = ItemsSize(pidl1);
  const size_t second = ItemsSize(pidl2);
  auto* list = static_cast<BYTE*>(CoTaskMemAlloc(first + second + sizeof(USHORT)));
  if (list == nullptr) return nullptr;
  if (first > 0) std::memcpy(list, pidl1, first);
  if (second > 0) std::memcpy(list + first, pidl2, second);
  std::memset(list + first + second, 0, sizeof(USHORT));
  return reinterpret_cast<LPITEMIDLIST>(list);
}
