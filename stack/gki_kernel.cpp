// GKI initialisation, the one kernel lock and the exception record.
#include <cstring>

#include "core/udp_log.h"
#include "platform/kernel/thread.h"
#include "stack/gki_state.h"

namespace gki_detail {

State& S() {
  // Heap-made once and never freed, so late callers in static destructors still find it.
  static State* state = new State();
  return *state;
}

std::atomic<bool> g_lock_valid{false};
std::atomic<DWORD> g_tls_slot{TLS_OUT_OF_INDEXES};
std::atomic<UINT8> g_handover{GKI_TASK_HANDOVER_IDLE};
std::atomic<bool> g_inside_tick{false};

}  // namespace gki_detail

using gki_detail::S;

void GKI_init() {
  // A second initialisation would zero the pools and the lock under the feet of their users.
  if (gki_detail::g_lock_valid.load()) return;
  std::memset(static_cast<void*>(&S()), 0, sizeof(gki_detail::State));
  S().nesting = 1;
  InitializeCriticalSection(&S().cs);
  GKI_init_buffers();
  S().timers_enabled = true;
  gki_detail::g_lock_valid.store(true);
  GKI_init_timers();
  S().ticks = GetTickCount();
  gki_detail::g_handover.store(GKI_TASK_HANDOVER_IDLE);
  gki_detail::g_tls_slot.store(TlsAlloc());
}

void GKI_shutdown() {
  if (gki_detail::g_lock_valid.load()) {
    // Leave the section before deleting it: deleting a held section is undefined.
    EnterCriticalSection(&S().cs);
    gki_detail::g_lock_valid.store(false);
    LeaveCriticalSection(&S().cs);
    DeleteCriticalSection(&S().cs);
  }
  const DWORD slot = gki_detail::g_tls_slot.exchange(TLS_OUT_OF_INDEXES);
  if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
}

void GKI_lock() {
  if (!gki_detail::g_lock_valid.load()) return;
  if (S().no_lock != 0) return;
  EnterCriticalSection(&S().cs);
  ++S().nesting;
}

void GKI_unlock() {
  if (!gki_detail::g_lock_valid.load()) return;
  if (S().no_lock != 0) return;
  --S().nesting;
  LeaveCriticalSection(&S().cs);
}

void GKI_enter_unlocked_mode() {
  ++S().nesting;
  ++S().no_lock;
}

void GKI_Exception(UINT16 code, const char* msg) {
  {
    gki_detail::Locked hold;
    auto& s = S();
    if (s.exception_count < GKI_MAX_EXCEPTION) {
      tGKI_EXCEPTION& e = s.exceptions[s.exception_count];
      e.type = code;
      e.taskid = GKI_get_taskid();
      std::strncpy(e.msg, msg ? msg : "", GKI_MAX_EXCEPTION_MSGLEN - 1);
      e.msg[GKI_MAX_EXCEPTION_MSGLEN - 1] = '\0';
    }
    if (s.exception_count < 0xFFFF) ++s.exception_count;
  }
  LogMsg(0, "GKI_Exception called with code: %d", code);
}

UINT16 GKI_get_exception_count() {
  gki_detail::Locked hold;
  return S().exception_count;
}

const tGKI_EXCEPTION* GKI_get_exception(UINT16 index) {
  gki_detail::Locked hold;
  if (index >= S().exception_count || index >= GKI_MAX_EXCEPTION) return nullptr;
  return &S().exceptions[index];
}
