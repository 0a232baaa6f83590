// The SDP trace level is one process-wide byte, read and set from any thread.
#include "stack/sdp_trace.h"

#include <atomic>
#include <cstdarg>

#include "core/udp_log.h"

namespace {
std::atomic<BYTE> g_sdp_trace_level{0};
// The native layers pass 0 as the trace type of their lines.
constexpr int kSdpTraceType = 0;
}  // namespace

BYTE sdp_trace_level() { return g_sdp_trace_level.load(std::memory_order_relaxed); }

void sdp_set_trace_level(BYTE level) { g_sdp_trace_level.store(level, std::memory_order_relaxed); }

void sdp_log(BYTE level, const char* format, ...) {
  if (sdp_trace_level() < level) return;
  va_list args;
  va_start(args, format);
  VLogMsg(kSdpTraceType, format, args);
  va_end(args);
}
