// GKI buffer pools: up to four segments per pool, a free list, counts, and the size-sorted
// list that GKI_getbuf walks.
#include <new>

#include "stack/gki_buffer_block.h"
#include "stack/gki_state.h"

using namespace gki_detail;

namespace {

constexpr UINT8 kNoFreePool = 0xFF;

// Each thread has its own mark, so one thread's GKI_getbuf does not change another's fallback.
thread_local bool t_inside_getbuf = false;

bool PoolExists(UINT8 pool_id) { return pool_id < GKI_NUM_TOTAL_BUF_POOLS && S().pools[pool_id].size != 0; }

UINT32 Stride(const Pool& p) { return p.size + GKI_BUFFER_OVERHEAD; }

void AddToSortedList(UINT8 pool_id) {
  auto& s = S();
  UINT8 at = s.pool_count;
  while (at > 0 && s.pools[s.pool_list[at - 1]].size > s.pools[pool_id].size) {
    s.pool_list[at] = s.pool_list[at - 1];
    --at;
  }
  s.pool_list[at] = pool_id;
  ++s.pool_count;
}

void RemoveFromSortedList(UINT8 pool_id) {
  auto& s = S();
  UINT8 kept = 0;
  for (UINT8 i = 0; i < s.pool_count; ++i)
    if (s.pool_list[i] != pool_id) s.pool_list[kept++] = s.pool_list[i];
  s.pool_count = kept;
}

UINT8 FirstUnusedPool() {
  for (UINT8 id = 0; id < GKI_NUM_TOTAL_BUF_POOLS; ++id)
    if (S().pools[id].size == 0) return id;
  return kNoFreePool;
}

}  // namespace

void GKI_init_buffers() {
  auto& s = S();
  for (auto& m : s.task.mbox) m = {};
  for (auto& p : s.pools) p = {};
  s.pool_count = 0;
  s.restricted_mask = GKI_DEFAULT_RESTRICTED_MASK;
  GKI_create_pool(GKI_POOL_0_SIZE, GKI_POOL_0_COUNT, GKI_PUBLIC_POOL, s.pool0_memory);
  GKI_create_pool(GKI_POOL_1_SIZE, GKI_POOL_1_COUNT, GKI_PUBLIC_POOL, s.pool1_memory);
}

UINT8 GKI_create_pool(UINT16 size, UINT16 count, UINT8 permission, void* p_mem_pool) {
  Locked hold;
  const UINT8 id = FirstUnusedPool();
  if (id == kNoFreePool || size == 0 || count == 0) return GKI_INVALID_POOL;
  Pool& p = S().pools[id];
  p.size = static_cast<UINT16>((size + 3) & ~3);
  p.requested = count;
  bool made = false;
  if (p_mem_pool) {
    made = GKI_add_pool_segment(id, p.size, count, p_mem_pool);
    p.num_segs = GKI_MAX_BUF_SEGMENTS;  // a pool in given memory never grows
  } else {
    made = GKI_add_pool_segment(id, p.size, static_cast<UINT16>((count + 3) / 4), nullptr);
  }
  if (!made) {
    p = {};
    return GKI_INVALID_POOL;
  }
  AddToSortedList(id);
  GKI_set_pool_restricted(id, permission);
  return id;
}

BOOL GKI_add_pool_segment(UINT8 pool_id, UINT16 size, UINT16 count, void* p_mem) {
  if (pool_id >= GKI_NUM_TOTAL_BUF_POOLS || count == 0) return FALSE;
  Locked hold;
  Pool& p = S().pools[pool_id];
  if (p.num_segs >= GKI_MAX_BUF_SEGMENTS) {
    GKI_Exception(GKI_ERROR_MAX_SEGS, "Max segs exceeded");
    return FALSE;
  }
  const UINT32 stride = size + GKI_BUFFER_OVERHEAD;
  BYTE* start = static_cast<BYTE*>(p_mem);
  if (!start) {
    start = new (std::nothrow) BYTE[static_cast<size_t>(count) * stride];
    if (!start) {
      GKI_Exception(GKI_ERROR_NO_MEMORY, "No memory for segment");
      return FALSE;
    }
  }
  const UINT16 seg = p.num_segs;
  p.seg_start[seg] = start;
  p.seg_end[seg] = start + static_cast<size_t>(count) * stride;
  p.seg_allocated[seg] = p_mem == nullptr;
  if (seg == 0) {
    p.total = count;
    p.in_use = p.max_used = 0;
  } else {
    p.total = static_cast<UINT16>(p.total + count);
  }
  for (UINT16 i = 0; i < count; ++i) {
    BYTE* block = start + static_cast<size_t>(i) * stride;
    SetNextBlock(block, i + 1 < count ? block + stride : nullptr);
    block[kPoolIdOffset] = pool_id;
    SetTask(block, GKI_TASK_HANDOVER_IDLE);
    SetStatus(block, BUF_STATUS_FREE);
    block[kTypeOffset] = 0;
    std::memcpy(block + GKI_BUFFER_HEADER_BYTES + size, &GKI_BUFFER_MAGIC, sizeof GKI_BUFFER_MAGIC);
  }
  BYTE* last = start + static_cast<size_t>(count - 1) * stride;
  if (p.free_last) {
    SetNextBlock(p.free_last, start);
  } else {
    p.free_first = start;
  }
  p.free_last = last;
  ++p.num_segs;
  return TRUE;
}

void GKI_delete_pool(UINT8 pool_id) {
  if (!PoolExists(pool_id)) return;
  Locked hold;
  Pool& p = S().pools[pool_id];
  for (UINT8 seg = 0; seg < GKI_MAX_BUF_SEGMENTS; ++seg)
    if (p.seg_allocated[seg]) delete[] p.seg_start[seg];
  p = {};
  RemoveFromSortedList(pool_id);
}

UINT8 GKI_set_pool_restricted(UINT8 pool_id, UINT8 permission) {
  if (pool_id >= GKI_NUM_TOTAL_BUF_POOLS) return 0xFF;
  Locked hold;
  const auto bit = static_cast<UINT16>(1u << pool_id);
  if (permission == GKI_RESTRICTED_POOL) {
    S().restricted_mask |= bit;
  } else {
    S().restricted_mask &= static_cast<UINT16>(~bit);
  }
  return 0;
}

void* GKI_getbuf(UINT16 size) {
  if (size == 0) {
    GKI_Exception(GKI_ERROR_BUF_SIZE_ZERO, "getbuf: Size is zero");
    return nullptr;
  }
  Locked hold;
  auto& s = S();
  UINT8 first = 0;
  while (first < s.pool_count && s.pools[s.pool_list[first]].size < size) ++first;
  if (first == s.pool_count) {
    GKI_Exception(GKI_ERROR_BUF_SIZE_TOOBIG, "getbuf: Size is too big");
    return nullptr;
  }
  const bool outer = !t_inside_getbuf;
  t_inside_getbuf = true;
  void* buf = nullptr;
  for (UINT8 i = first; i < s.pool_count && buf == nullptr; ++i) {
    const UINT8 id = s.pool_list[i];
    if ((s.restricted_mask & (1u << id)) == 0) buf = GKI_get_pool_buf(id);
  }
  if (outer) t_inside_getbuf = false;
  return buf;
}

void* GKI_get_pool_buf(UINT8 pool_id) {
  if (!PoolExists(pool_id)) return nullptr;
  UINT16 size = 0;
  {
    Locked hold;
    Pool& p = S().pools[pool_id];
    if (p.in_use >= p.total && p.num_segs < GKI_MAX_BUF_SEGMENTS)
      GKI_add_pool_segment(pool_id, p.size, static_cast<UINT16>((p.requested + 3) / 4), nullptr);
    if (BYTE* block = p.free_first) {
      p.free_first = NextBlock(block);
      if (p.free_first == nullptr) p.free_last = nullptr;
      ++p.in_use;
      if (p.in_use > p.max_used) p.max_used = p.in_use;
      SetNextBlock(block, nullptr);
      SetStatus(block, BUF_STATUS_UNLINKED);
      return DataOf(block);
    }
    size = p.size;
  }
  return t_inside_getbuf ? nullptr : GKI_getbuf(size);
}

void GKI_free_buf(void* p_buf) {
  if (p_buf == nullptr) return;
  BYTE* block = BlockOf(p_buf);
  Locked hold;
  if (StatusOf(block) != BUF_STATUS_UNLINKED) {
    GKI_Exception(GKI_ERROR_FREEBUF_BUF_LINKED, "Freeing Linked Buf");
    return;
  }
  const UINT8 pool_id = PoolIdOf(block);
  if (!PoolExists(pool_id)) {
    // No pool table is touched for a buffer that names no pool.
    GKI_Exception(GKI_ERROR_FREEBUF_BAD_QID, "Bad Buf QId");
    return;
  }
  Pool& p = S().pools[pool_id];
  SetNextBlock(block, nullptr);
  if (p.free_last) {
    SetNextBlock(p.free_last, block);
  } else {
    p.free_first = block;
  }
  p.free_last = block;
  SetTask(block, GKI_TASK_HANDOVER_IDLE);
  SetStatus(block, BUF_STATUS_FREE);
  if (p.in_use > 0) --p.in_use;
}

UINT16 GKI_get_buf_size(void* p_buf) {
  if (p_buf == nullptr) return 0;
  const UINT8 pool_id = PoolIdOf(BlockOf(p_buf));
  return PoolExists(pool_id) ? S().pools[pool_id].size : 0;
}

void GKI_set_buf_task(void* p_buf, UINT8 task_id) {
  if (p_buf) SetTask(BlockOf(p_buf), task_id);
}

void* GKI_get_buf_start(void* p_user_area) {
  const BYTE* address = static_cast<const BYTE*>(p_user_area);
  {
    Locked hold;
    auto& s = S();
    for (UINT8 i = 0; i < s.pool_count; ++i) {
      const Pool& p = s.pools[s.pool_list[i]];
      for (UINT8 seg = 0; seg < GKI_MAX_BUF_SEGMENTS; ++seg) {
        BYTE* start = p.seg_start[seg];
        if (start == nullptr || !(address > start && address < p.seg_end[seg])) continue;
        const size_t index = static_cast<size_t>(address - start) / Stride(p);
        return DataOf(start + index * Stride(p));
      }
    }
  }
  GKI_Exception(GKI_ERROR_BUF_SIZE_ZERO, "GKI_get_buf_start:: bad addr");
  return nullptr;
}

UINT16 GKI_get_pool_buf_size(UINT8 pool_id) { return PoolExists(pool_id) ? S().pools[pool_id].size : 0; }

UINT16 GKI_get_pool_count(UINT8 pool_id) {
  Locked hold;
  return PoolExists(pool_id) ? S().pools[pool_id].total : 0;
}

UINT16 GKI_get_pool_free_count(UINT8 pool_id) {
  Locked hold;
  return PoolExists(pool_id) ? static_cast<UINT16>(S().pools[pool_id].total - S().pools[pool_id].in_use) : 0;
}

UINT16 GKI_get_pool_used_count(UINT8 pool_id) {
  Locked hold;
  return PoolExists(pool_id) ? S().pools[pool_id].in_use : 0;
}

UINT16 GKI_get_pool_max_used(UINT8 pool_id) {
  Locked hold;
  return PoolExists(pool_id) ? S().pools[pool_id].max_used : 0;
}

UINT16 GKI_get_pool_usage_percent(UINT8 pool_id) {
  Locked hold;
  if (!PoolExists(pool_id) || S().pools[pool_id].total == 0) return 100;
  return static_cast<UINT16>(S().pools[pool_id].in_use * 100u / S().pools[pool_id].total);
}
