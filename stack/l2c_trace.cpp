// The L2CAP layer's trace level (5 at start: every line is written) and its lines, through the
// native layers' log; and the mark of this layer's own threads.
#include <atomic>
#include <cstdarg>

#include "core/udp_log.h"
#include "stack/l2c_int.h"

namespace {
std::atomic<UINT8> g_l2c_trace_level{5};
thread_local bool t_own_thread = false;
}  // namespace

UINT8 l2c_trace_level() { return g_l2c_trace_level.load(std::memory_order_relaxed); }

void l2c_set_trace_level(UINT8 level) { g_l2c_trace_level.store(level, std::memory_order_relaxed); }

void l2c_log(UINT8 level, const char* format, ...) {
  if (l2c_trace_level() < level) return;
  va_list args;
  va_start(args, format);
  VLogMsg(0, format, args);
  va_end(args);
}

bool l2cif_on_own_thread() { return t_own_thread; }
void l2cif_mark_own_thread() { t_own_thread = true; }
