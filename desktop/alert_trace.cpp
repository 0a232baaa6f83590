// The alert trace, built in one bounded buffer.
#include "desktop/alert_trace.h"

#include <atomic>
#include <cstdarg>
#include <string>

#include "platform/debug/debug_output.h"
#include "platform/kernel/thread.h"
#include "platform/text/format.h"

namespace {
std::atomic<DWORD> g_dwAlertTraceFlag{0};

void Write(bool error, const char* format, va_list args) {
  std::string line = zel::text::FormatA("[%d] ZelLe:", static_cast<int>(GetCurrentThreadId()));
  if (error) line += "***** ";
  line += zel::text::VFormatA(format, args);
  if (line.size() > ALERT_TRACE_BYTES - 2) line.resize(ALERT_TRACE_BYTES - 2);
  line += '\n';
  OutputDebugStringA(line.c_str());
}
}  // namespace

void SetAlertTraceFlag(DWORD flag) { g_dwAlertTraceFlag = flag; }

void AlertTrace(const char* format, ...) {
  if (g_dwAlertTraceFlag.load() == 0) return;
  va_list args;
  va_start(args, format);
  Write(false, format, args);
  va_end(args);
}

void AlertTraceError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(true, format, args);
  va_end(args);
}
