// The portable kernel (GKI) of the native stack interface: one lock, one task (id 0) with its
// events, four mailboxes and four timers, the 10 ms tick, delta timer lists, the exception
// record, buffer pools and queues.
#pragma once

#include <cstdint>

#include "core/bt_types.h"
#include "platform/base/win_types.h"

using INT32 = std::int32_t;
using TASKPTR = void (*)(UINT32 task_id);

inline constexpr UINT8 GKI_MAX_TASKS = 1;
inline constexpr UINT8 GKI_NUM_MAILBOXES = 4;
inline constexpr UINT8 GKI_NUM_TIMERS = 4;
inline constexpr UINT8 GKI_MAX_EXCEPTION = 8;
inline constexpr UINT8 GKI_MAX_EXCEPTION_MSGLEN = 64;  // 63 characters and the terminator

// Task states; a task in GKI_TASK_KEPT stays in it when an event arrives.
inline constexpr UINT8 TASK_DEAD = 0;
inline constexpr UINT8 TASK_READY = 1;
inline constexpr UINT8 TASK_WAIT = 2;
inline constexpr UINT8 TASK_KEPT = 8;
inline constexpr UINT8 GKI_TASK_HANDOVER_IDLE = 0xF0;

// Event bits: mailboxes 0-3, then timers 0-3.
inline constexpr UINT16 TASK_MBOX_0_EVT_MASK = 0x0001;
inline constexpr UINT16 TIMER_0_EVT_MASK = 0x0010;

inline constexpr UINT16 GKI_ERROR_NO_MEMORY = 0xFFF1;
inline constexpr UINT16 GKI_ERROR_MAX_SEGS = 0xFFF2;
inline constexpr UINT16 GKI_ERROR_BUF_SIZE_ZERO = 0xFFF6;
inline constexpr UINT16 GKI_ERROR_BUF_SIZE_TOOBIG = 0xFFF7;
inline constexpr UINT16 GKI_ERROR_ENQUEUE_BUF_LINKED = 0xFFF9;
inline constexpr UINT16 GKI_ERROR_SEND_MSG_BUF_LINKED = 0xFFFA;
inline constexpr UINT16 GKI_ERROR_FREEBUF_BUF_LINKED = 0xFFFC;
inline constexpr UINT16 GKI_ERROR_FREEBUF_BAD_QID = 0xFFFD;

struct tGKI_EXCEPTION {
  UINT16 type;
  UINT8 taskid;
  char msg[GKI_MAX_EXCEPTION_MSGLEN];
};

// ---- initialisation, lock, exceptions (gki_kernel.cpp)
void GKI_init();
void GKI_shutdown();
void GKI_lock();
void GKI_unlock();
void GKI_enter_unlocked_mode();
void GKI_Exception(UINT16 code, const char* msg);
// The recorded exceptions (at most GKI_MAX_EXCEPTION) and how many were raised in all.
UINT16 GKI_get_exception_count();
const tGKI_EXCEPTION* GKI_get_exception(UINT16 index);  // null past the recorded ones

// ---- tasks, events and task timers (gki_tasks.cpp)
UINT8 GKI_create_task(TASKPTR entry, UINT8 task_id, const char* name, UINT16* stack, UINT16 stack_size);
void GKI_exit_task(UINT8 task_id);
UINT16 GKI_wait(UINT16 flag, UINT32 timeout);
UINT8 GKI_send_event(UINT8 task_id, UINT16 event);
UINT8 GKI_send_event_unlocked(UINT8 task_id, UINT16 event);
void GKI_delay(UINT32 timeout_ms);
UINT8 GKI_get_taskid();
const char* GKI_get_my_task_name();
const char* GKI_get_task_name(UINT8 task_id);
UINT8 GKI_get_task_state(UINT8 task_id);  // TASK_DEAD for an unknown task
void GKI_start_task_timer(UINT8 tnum, INT32 ticks, BOOL is_continuous);
void GKI_stop_task_timer(UINT8 tnum);
void GKI_timer_tick();
void GKI_init_timers();
UINT32 GKI_get_tick_count();
// HH:MM:SS:cc: and a terminator: the buffer needs 13 bytes.
char* GKI_get_time_stamp(char* tbuf);

// ---- delta timer lists (gki_timer_list.cpp)
struct TIMER_LIST_ENT {
  TIMER_LIST_ENT* p_next;
  TIMER_LIST_ENT* p_prev;
  INT32 ticks;  // -1: in no list
  UINT8 in_use;
  UINT16 event;  // the owner's; the kernel does not read it
  UINT32 param;
};
struct TIMER_LIST_Q {
  TIMER_LIST_ENT* p_first;
  TIMER_LIST_ENT* p_last;
  INT32 last_ticks;  // the total of the list
};
inline constexpr INT32 GKI_UNUSED_LIST_ENTRY = -1;

void GKI_init_timer_list(TIMER_LIST_Q* p_timer_listq);
void GKI_init_timer_entry(TIMER_LIST_ENT* p_te);
INT32 GKI_add_to_timer_list(TIMER_LIST_Q* p_timer_listq, TIMER_LIST_ENT* p_tle);
void GKI_remove_from_timer_list(TIMER_LIST_Q* p_timer_listq, TIMER_LIST_ENT* p_tle);
UINT16 GKI_update_timer_list(TIMER_LIST_Q* p_timer_listq, INT32 num_units_since_last_update);
INT32 GKI_get_remaining_ticks(TIMER_LIST_Q* p_timer_listq, TIMER_LIST_ENT* p_target_tle);

// ---- registry values and platform (gki_lm_values.cpp)
DWORD GKI_write_lm_value(const char* name, const BYTE* data, DWORD length);
DWORD GKI_read_lm_value(const char* name, BYTE* data, DWORD length);
BOOL GKI_is_wow64();

// ---- buffer pools (gki_buffers.cpp) and queues and mailboxes (gki_queues.cpp)
// Two pools: pool 0 with 128 buffers of 48 bytes and pool 1 with 100 of 5800, both in the
// kernel's static memory, so packets of ordinary size get a buffer.
inline constexpr UINT8 GKI_NUM_TOTAL_BUF_POOLS = 2;
inline constexpr UINT8 GKI_MAX_BUF_SEGMENTS = 4;
inline constexpr UINT8 GKI_INVALID_POOL = 0xFF;
inline constexpr UINT16 GKI_POOL_0_SIZE = 48;
inline constexpr UINT16 GKI_POOL_0_COUNT = 128;
inline constexpr UINT16 GKI_POOL_1_SIZE = 5800;
inline constexpr UINT16 GKI_POOL_1_COUNT = 100;
inline constexpr UINT16 GKI_DEFAULT_RESTRICTED_MASK = 0xFFE0;
inline constexpr UINT8 GKI_PUBLIC_POOL = 0;
inline constexpr UINT8 GKI_RESTRICTED_POOL = 1;
inline constexpr UINT32 GKI_BUFFER_HEADER_BYTES = 16;
inline constexpr UINT32 GKI_BUFFER_OVERHEAD = 20;  // header and the 4-byte trailer
inline constexpr UINT32 GKI_BUFFER_MAGIC = 0xDDBADDBA;
inline constexpr UINT8 BUF_STATUS_FREE = 0;
inline constexpr UINT8 BUF_STATUS_UNLINKED = 1;
inline constexpr UINT8 BUF_STATUS_QUEUED = 2;

struct BUFFER_Q {
  void* p_first;
  void* p_last;
  UINT16 count;
};

void GKI_init_buffers();
UINT8 GKI_create_pool(UINT16 size, UINT16 count, UINT8 permission, void* p_mem_pool);
BOOL GKI_add_pool_segment(UINT8 pool_id, UINT16 size, UINT16 count, void* p_mem);
void GKI_delete_pool(UINT8 pool_id);
UINT8 GKI_set_pool_restricted(UINT8 pool_id, UINT8 permission);
void* GKI_getbuf(UINT16 size);
void* GKI_get_pool_buf(UINT8 pool_id);
void GKI_free_buf(void* p_buf);
UINT16 GKI_get_buf_size(void* p_buf);
void GKI_set_buf_task(void* p_buf, UINT8 task_id);
void* GKI_get_buf_start(void* p_user_area);
UINT16 GKI_get_pool_buf_size(UINT8 pool_id);
UINT16 GKI_get_pool_count(UINT8 pool_id);
UINT16 GKI_get_pool_free_count(UINT8 pool_id);
UINT16 GKI_get_pool_used_count(UINT8 pool_id);
UINT16 GKI_get_pool_max_used(UINT8 pool_id);
UINT16 GKI_get_pool_usage_percent(UINT8 pool_id);

void GKI_init_queue(BUFFER_Q* p_q);
void GKI_queue_append(BUFFER_Q* p_q, void* p_buf);
void GKI_queue_prepend(BUFFER_Q* p_q, void* p_buf);
void* GKI_queue_pop(BUFFER_Q* p_q);
void* GKI_queue_remove(BUFFER_Q* p_q, void* p_buf);
void* GKI_queue_first(BUFFER_Q* p_q);
void* GKI_buf_next(void* p_buf);
BOOL GKI_queue_is_empty(BUFFER_Q* p_q);
void GKI_send_to_mailbox(UINT8 task_id, UINT8 mbox, void* msg);
void* GKI_read_mailbox(UINT8 mbox);
