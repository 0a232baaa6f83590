// The adapter's trace sink: one function pointer, read and written from any thread.
#include "stack/ms_trace.h"

#include <atomic>
#include <cstdarg>
#include <string>

#include "platform/text/format.h"

namespace {
constexpr size_t kTraceLineChars = 1000;
std::atomic<tMS_TRACE_FUNC> g_trace{nullptr};
}  // namespace

void MsSetTraceFunc(tMS_TRACE_FUNC trace) { g_trace.store(trace); }

void MsTrace(LPCSTR format, ...) {
  const tMS_TRACE_FUNC trace = g_trace.load();
  if (trace == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string line = zel::text::VFormatA(format, args);
  va_end(args);
  if (line.size() >= kTraceLineChars) line.resize(kTraceLineChars - 1);
  trace(line.c_str());
}
