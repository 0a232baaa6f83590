// The kernel's static memory, shared by the GKI's source files: the buffers of both pools, the
// pool tables, task 0, the tick and the lock. Every field but the atomics is guarded by the
// kernel lock.
#pragma once

#include <atomic>

#include "platform/kernel/sync.h"
#include "stack/gki.h"

namespace gki_detail {

inline constexpr UINT32 kPool0Bytes = GKI_POOL_0_COUNT * (GKI_POOL_0_SIZE + GKI_BUFFER_OVERHEAD);
inline constexpr UINT32 kPool1Bytes = GKI_POOL_1_COUNT * (GKI_POOL_1_SIZE + GKI_BUFFER_OVERHEAD);

struct Pool {
  BYTE* seg_start[GKI_MAX_BUF_SEGMENTS];
  BYTE* seg_end[GKI_MAX_BUF_SEGMENTS];
  bool seg_allocated[GKI_MAX_BUF_SEGMENTS];  // made with new[], given back by GKI_delete_pool
  BYTE* free_first;  // block addresses
  BYTE* free_last;
  UINT16 total;
  UINT16 in_use;
  UINT16 max_used;
  UINT16 size;  // 0: the pool does not exist
  UINT16 requested;
  UINT16 num_segs;
};

struct Mailbox {
  void* p_first;
  void* p_last;
};

struct Task {
  UINT8 state;
  UINT16 event;
  UINT16 wait_mask;
  const char* name;
  UINT32 wait_timeout;
  UINT32 timer_count[GKI_NUM_TIMERS];
  UINT32 timer_reload[GKI_NUM_TIMERS];
  HANDLE wakeup;  // auto-reset; made by the task's own thread
  Mailbox mbox[GKI_NUM_MAILBOXES];
  TASKPTR entry;
  HANDLE thread;
  UINT16* stack;
  UINT16 stack_size;
};

struct State {
  alignas(16) BYTE pool0_memory[kPool0Bytes];
  alignas(16) BYTE pool1_memory[kPool1Bytes];
  Pool pools[GKI_NUM_TOTAL_BUF_POOLS];
  UINT8 pool_list[GKI_NUM_TOTAL_BUF_POOLS];  // existing pools by ascending buffer size
  UINT8 pool_count;
  UINT16 restricted_mask;
  Task task;
  UINT32 ticks;
  bool timers_enabled;
  CRITICAL_SECTION cs;
  UINT16 nesting;
  UINT16 no_lock;
  UINT16 exception_count;
  tGKI_EXCEPTION exceptions[GKI_MAX_EXCEPTION];
};

State& S();
// The lock is usable (between GKI_init and GKI_shutdown).
extern std::atomic<bool> g_lock_valid;
extern std::atomic<DWORD> g_tls_slot;  // TLS_OUT_OF_INDEXES when none
extern std::atomic<UINT8> g_handover;
extern std::atomic<bool> g_inside_tick;

// The time stamp of GKI_get_time_stamp for a given tick count (13 bytes with the terminator).
char* FormatTimeStamp(UINT32 ticks, char* tbuf);
// Makes the next GKI_is_wow64 ask the platform again (tests switch WOW64 on and off).
void ForgetWow64();

// Holds the kernel lock for a scope.
class Locked {
 public:
  Locked() { GKI_lock(); }
  ~Locked() { GKI_unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace gki_detail
