// GKI task 0: creation on its own thread, events, waits with time-outs counted in ticks, the
// four task timers, the 10 ms tick and the time stamp.
#include <cstdio>
#include <cstring>

#include "platform/kernel/thread.h"
#include "stack/gki_state.h"

using gki_detail::Locked;
using gki_detail::S;

namespace {

// The wait time-out is kept in 16 bits; a longer one is capped rather than wrapped (65,536
// ticks would otherwise mean no limit at all).
constexpr UINT32 kMaxWaitTicks = 0xFFFF;

DWORD GKI_task_thread(LPVOID) {
  const UINT8 task_id = gki_detail::g_handover.load();
  TASKPTR entry = nullptr;
  {
    Locked hold;
    S().nesting = 0;
    if (const DWORD slot = gki_detail::g_tls_slot.load(); slot != TLS_OUT_OF_INDEXES)
      TlsSetValue(slot, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(task_id)));
    S().task.wakeup = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    entry = S().task.entry;
  }
  gki_detail::g_handover.store(GKI_TASK_HANDOVER_IDLE);
  if (entry) entry(task_id);
  return 0;
}

}  // namespace

UINT8 GKI_get_taskid() {
  const DWORD slot = gki_detail::g_tls_slot.load();
  if (slot == TLS_OUT_OF_INDEXES) return 0;
  return static_cast<UINT8>(reinterpret_cast<uintptr_t>(TlsGetValue(slot)));
}

UINT8 GKI_create_task(TASKPTR entry, UINT8 task_id, const char* name, UINT16* stack, UINT16 stack_size) {
  if (task_id >= GKI_MAX_TASKS) return 1;
  {
    Locked hold;
    auto& t = S().task;
    if (stack && stack_size > 0) {
      // The area lies below the given address, as a stack grows down.
      std::memset(reinterpret_cast<BYTE*>(stack) - stack_size, 0, stack_size);
      t.stack = stack;
      t.stack_size = stack_size;
    }
    t.state = TASK_READY;
    t.name = name;
    t.wait_timeout = 0;
    t.event = 0;
    t.entry = entry;
    gki_detail::g_handover.store(task_id);
  }
  HANDLE thread = CreateThread(nullptr, 0, &GKI_task_thread, nullptr, 0, nullptr);
  if (!thread) {
    // A task that never runs must not look ready, or mailbox sends queue up for nobody.
    Locked hold;
    S().task.state = TASK_DEAD;
    gki_detail::g_handover.store(GKI_TASK_HANDOVER_IDLE);
    return 1;
  }
  {
    Locked hold;
    S().task.thread = thread;
  }
  while (gki_detail::g_handover.load() != GKI_TASK_HANDOVER_IDLE) GKI_delay(1);
  return 0;
}

void GKI_exit_task(UINT8 task_id) {
  if (task_id >= GKI_MAX_TASKS) return;
  Locked hold;
  S().task.state = TASK_DEAD;
}

UINT8 GKI_get_task_state(UINT8 task_id) {
  if (task_id >= GKI_MAX_TASKS) return TASK_DEAD;
  Locked hold;
  return S().task.state;
}

UINT16 GKI_wait(UINT16 flag, UINT32 timeout) {
  if (GKI_get_taskid() >= GKI_MAX_TASKS) return 0;
  GKI_lock();
  auto& t = S().task;
  t.wait_timeout = timeout > kMaxWaitTicks ? kMaxWaitTicks : timeout;
  t.wait_mask = flag;
  for (UINT8 m = 0; m < GKI_NUM_MAILBOXES; ++m)
    if (t.mbox[m].p_first) t.event |= static_cast<UINT16>(TASK_MBOX_0_EVT_MASK << m);
  while ((t.event & flag) == 0) {
    // Without a wake-up event nothing can end the wait: answer at once.
    if (t.wakeup == nullptr) {
      t.wait_mask = 0;
      GKI_unlock();
      return 0;
    }
    t.state = TASK_WAIT;
    HANDLE wakeup = t.wakeup;
    GKI_unlock();
    WaitForSingleObject(wakeup, INFINITE);
    GKI_lock();
    if (timeout != 0 && t.wait_timeout == 0 && (t.event & flag) == 0) {
      t.wait_mask = 0;
      GKI_unlock();
      return 0;
    }
  }
  t.wait_timeout = 0;
  t.wait_mask = 0;
  const UINT16 answer = t.event & flag;
  t.event &= static_cast<UINT16>(~flag);
  GKI_unlock();
  return answer;
}

UINT8 GKI_send_event(UINT8 task_id, UINT16 event) {
  if (task_id >= GKI_MAX_TASKS) return 1;
  HANDLE wakeup = nullptr;
  {
    Locked hold;
    S().task.event |= event;
    S().task.state = TASK_READY;
    wakeup = S().task.wakeup;
  }
  if (wakeup) SetEvent(wakeup);
  return 0;
}

UINT8 GKI_send_event_unlocked(UINT8 task_id, UINT16 event) {
  if (task_id >= GKI_MAX_TASKS) return 1;
  auto& t = S().task;
  t.event |= event;
  if (t.state != TASK_KEPT) t.state = TASK_READY;
  if (t.wakeup) SetEvent(t.wakeup);
  return 0;
}

void GKI_delay(UINT32 timeout_ms) { Sleep(timeout_ms == 0 ? 1 : timeout_ms); }

const char* GKI_get_my_task_name() { return GKI_get_task_name(GKI_get_taskid()); }

const char* GKI_get_task_name(UINT8 task_id) {
  if (task_id >= GKI_MAX_TASKS) return "";
  Locked hold;
  return S().task.name ? S().task.name : "";
}

void GKI_start_task_timer(UINT8 tnum, INT32 ticks, BOOL is_continuous) {
  if (tnum >= GKI_NUM_TIMERS || GKI_get_taskid() >= GKI_MAX_TASKS) return;
  const UINT32 count = ticks <= 0 ? 1 : static_cast<UINT32>(ticks);
  Locked hold;
  S().task.timer_count[tnum] = count;
  S().task.timer_reload[tnum] = is_continuous ? count : 0;
}

void GKI_stop_task_timer(UINT8 tnum) {
  if (tnum >= GKI_NUM_TIMERS) return;
  Locked hold;
  S().task.timer_count[tnum] = 0;
  S().task.timer_reload[tnum] = 0;
}

void GKI_timer_tick() {
  auto& s = S();
  {
    Locked hold;
    if (!s.timers_enabled) return;
    ++s.ticks;
  }
  // A tick that arrives while the last one is still handled only counts.
  if (gki_detail::g_inside_tick.exchange(true)) return;
  {
    Locked hold;
    auto& t = s.task;
    if (t.wait_timeout != 0 && --t.wait_timeout == 0) {
      t.state = TASK_READY;
      GKI_send_event_unlocked(0, 0);
    }
    for (UINT8 n = 0; n < GKI_NUM_TIMERS; ++n) {
      if (t.timer_count[n] == 0) continue;
      if (--t.timer_count[n] == 0) {
        GKI_send_event_unlocked(0, static_cast<UINT16>(TIMER_0_EVT_MASK << n));
        t.timer_count[n] = t.timer_reload[n];
      }
    }
  }
  gki_detail::g_inside_tick.store(false);
}

void GKI_init_timers() {
  Locked hold;
  auto& s = S();
  s.timers_enabled = true;
  s.task.wait_timeout = 0;
  for (UINT8 n = 0; n < GKI_NUM_TIMERS; ++n) s.task.timer_count[n] = s.task.timer_reload[n] = 0;
}

UINT32 GKI_get_tick_count() {
  Locked hold;
  return S().ticks;
}

char* GKI_get_time_stamp(char* tbuf) { return gki_detail::FormatTimeStamp(GKI_get_tick_count(), tbuf); }

namespace gki_detail {

char* FormatTimeStamp(UINT32 ticks, char* tbuf) {
  // Tens of hours are reduced too, so the stamp keeps its digits past ten hours of ticks.
  const UINT32 tens_of_hours = (ticks / 3600000) % 10;
  const UINT32 hours = (ticks / 360000) % 10;
  const UINT32 minutes = (ticks / 6000) % 60;
  const UINT32 seconds = (ticks / 100) % 60;
  const UINT32 hundredths = ticks % 100;
  std::snprintf(tbuf, 13, "%u%u:%02u:%02u:%02u:", tens_of_hours, hours, minutes, seconds, hundredths);
  return tbuf;
}

}  // namespace gki_detail
