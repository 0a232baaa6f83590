// ZelTrace and ZelTraceErr: one formatted line per call, with the product's prefix, to the
// event-trace bridge, the debugger and (ordinary lines only) the log file.
#include "core/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

#include "core/trace_event_bridge.h"
#include "core/trace_log_file.h"
#include "core/trace_output_settings.h"
#include "core/trace_registry_monitor.h"
#include "platform/debug/debug_output.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/format.h"

namespace {

std::atomic<DWORD> g_dwFirstTraceCall{1};

// Tracing happens in error paths; it must not change what the caller's GetLastError answers.
class PreserveLastError {
 public:
  PreserveLastError() : m_dwError(GetLastError()) {}
  ~PreserveLastError() { SetLastError(m_dwError); }

 private:
  DWORD m_dwError;
};

void RunFirstCallSetUp() {
  // Only the thread that clears the flag sets the bridge up.
  if (g_dwFirstTraceCall.exchange(0) == 1) InitWppTracing();
}

// The prefix and the formatted text, cut so that both and the NUL fit the line buffer.
// Returns the line's length.
size_t FormatTraceLine(char (&line)[ZEL_TRACE_LINE_BYTES], const char* prefix, LPCSTR format, va_list args) {
  const size_t prefixLen = std::strlen(prefix);
  std::memcpy(line, prefix, prefixLen);
  const std::string text = format ? zel::text::VFormatA(format, args) : std::string();
  const size_t textLen = std::min(text.size(), sizeof line - prefixLen - 1);
  std::memcpy(line + prefixLen, text.data(), textLen);
  line[prefixLen + textLen] = '\0';
  return std::strlen(line);  // a formatted NUL ends the line early
}

}  // namespace

void ZelTrace(LPCSTR format, ...) {
  PreserveLastError keep;
  RunFirstCallSetUp();
  char line[ZEL_TRACE_LINE_BYTES];
  va_list args;
  va_start(args, format);
  const size_t len = FormatTraceLine(line, ZEL_TRACE_PREFIX, format, args);
  va_end(args);
  LogEventTraceMsg(ZEL_EVENT_TRACE_LEVEL, ZEL_EVENT_TRACE_SUBSYSTEM, line);
  if (!zel::core::IsTraceOutputOn()) return;
  OutputDebugStringA(line);
  const WCHAR* logFile = zel::core::TraceLogFileName();
  if (logFile[0] != u'\0') zel::core::AppendTraceLogLine(logFile, line, len);
}

void ZelTraceErr(LPCSTR format, ...) {
  PreserveLastError keep;
  RunFirstCallSetUp();
  char line[ZEL_TRACE_LINE_BYTES];
  va_list args;
  va_start(args, format);
  FormatTraceLine(line, ZEL_TRACE_ERR_PREFIX, format, args);
  va_end(args);
  LogEventTraceMsg(ZEL_EVENT_TRACE_LEVEL, ZEL_EVENT_TRACE_SUBSYSTEM, line);
  OutputDebugStringA(line);
}

namespace zel::core {

void ResetTraceStateForTest() {
  StopWppTracing();
  ResetEventTraceBridgeForTest();
  ResetTraceOutputSettingsForTest();
  g_dwFirstTraceCall = 1;
}

}  // namespace zel::core
