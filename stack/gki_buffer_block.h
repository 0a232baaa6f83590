// The layout of one buffer block: a 16-byte header {next (pointer), pool id, owner task,
// state, type}, the data area, then the 4-byte trailer. Blocks are laid out at a stride of
// size + 20, so the header is only 4-aligned: every field goes through memcpy.
#pragma once

#include <cstring>

#include "stack/gki.h"

namespace gki_detail {

inline constexpr size_t kNextOffset = 0;
inline constexpr size_t kPoolIdOffset = sizeof(void*);
inline constexpr size_t kTaskOffset = kPoolIdOffset + 1;
inline constexpr size_t kStatusOffset = kPoolIdOffset + 2;
inline constexpr size_t kTypeOffset = kPoolIdOffset + 3;
static_assert(kTypeOffset < GKI_BUFFER_HEADER_BYTES);

inline BYTE* BlockOf(void* data) { return static_cast<BYTE*>(data) - GKI_BUFFER_HEADER_BYTES; }
inline void* DataOf(BYTE* block) { return block + GKI_BUFFER_HEADER_BYTES; }

inline BYTE* NextBlock(const BYTE* block) {
  BYTE* next = nullptr;
  std::memcpy(&next, block + kNextOffset, sizeof next);
  return next;
}
inline void SetNextBlock(BYTE* block, BYTE* next) { std::memcpy(block + kNextOffset, &next, sizeof next); }
inline BYTE PoolIdOf(const BYTE* block) { return block[kPoolIdOffset]; }
inline BYTE StatusOf(const BYTE* block) { return block[kStatusOffset]; }
inline void SetStatus(BYTE* block, BYTE status) { block[kStatusOffset] = status; }
inline void SetTask(BYTE* block, BYTE task) { block[kTaskOffset] = task; }

}  // namespace gki_detail
