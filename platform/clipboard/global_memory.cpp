// The process-wide table of global memory blocks.
#include "platform/clipboard/global_memory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Hands out zero-filled buffers under made-up handle values, kept in one map that callers reach
// under a single mutex. A handle is only a key: the address comes from GlobalLock, and each
// successful lock is paired with a GlobalUnlock. The lock count does not hold a block in place or
// alive, since GlobalFree removes it whatever the count, so callers must be done with the address
// by then.
struct Block {
  std::vector<BYTE> bytes;
  DWORD locks = 0;
};

struct BlockTable {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<Block>> blocks;
  uintptr_t next = 0x6D000004;  // a range of values no other handle kind uses here
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}

// Lock held.
Block* Find(HGLOBAL memory) {
  auto it = Table().blocks.find(reinterpret_cast<uintptr_t>(memory));
  if (it == Table().blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  if (bytes > GLOBAL_MAX_BLOCK_BYTES) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto block = std::make_unique<Block>();
  block->bytes.assign(bytes, 0);
  std::lock_guard<std::mutex> hold(Table().lock);
  const uintptr_t handle = Table().next;
  // Handles step by 4 and are not reused: 0x6D000004 is followed by 0x6D000008, so a freed handle
  // fails the lookup instead of reaching a newer block.
  Table().next += 4;
  Table().blocks.emplace(handle, std::move(block));
  return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL memory) {
  std::lock_guard<std::mutex> hold(Table().lock);
  Block* block = Find(memory);
  if (block == nullptr || block->bytes.empty()) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  std::lock_guard<std::mutex> hold(Table().lock);
  Block* block = Find(memory);
  if (block == nullptr) return FALSE;
  // An unlock too many stays at zero instead of wrapping the unsigned count.
  if (block->locks > 0) --block->locks;
  if (block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  std::lock_guard<std::mutex> hold(Table().lock);
  const Block* block = Find(memory);
  return block != nullptr ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::lock_guard<std::mutex> hold(Table().lock);
  if (Table().blocks.erase(reinterpret_cast<uintptr_t>(memory)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  return nullptr;
}
