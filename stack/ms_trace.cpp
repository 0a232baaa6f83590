// The adapter's trace sink: one function pointer, read and written from any thread.
#include "stack/ms_trace.h"

#include <atomic>
#include <cstdarg>
#include <string>

#include "platform/text/format.h"

namespace {
// Formats a trace line, cuts it to length and passes it to a callback, either the one kept in
// g_trace or one the caller names.
constexpr size_t kTraceLineChars = 1000;
std::atomic<tMS_TRACE_FUNC> g_trace{nullptr};

void VTraceTo(tMS_TRACE_FUNC trace, LPCSTR format, va_list args) {
  // Tested before formatting, so tracing costs little while no function is set.
  if (trace == nullptr) return;
  std::string line = zel::text::VFormatA(format, args);
  // The limit counts the NUL: 999 characters pass unchanged, 1000 become 999.
  if (line.size() >= kTraceLineChars) line.resize(kTraceLineChars - 1);
  trace(line.c_str());
}
}  // namespace

void MsSetTraceFunc(tMS_TRACE_FUNC trace) { g_trace.store(trace); }

void MsTrace(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  VTraceTo(g_trace.load(), format, args);
  va_end(args);
}

void MsTraceTo(tMS_TRACE_FUNC trace, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  VTraceTo(trace, format, args);
  va_end(args);
}
