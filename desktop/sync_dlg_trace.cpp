// SyncDlgTrace.
#include "desktop/sync_dlg_trace.h"

#include <cstdarg>
#include <string>

#include "platform/debug/debug_output.h"
#include "platform/text/format.h"

namespace {
constexpr size_t kMaxTraceChars = 1000;
}

void SyncDlgTrace(const char* szFormat, ...) {
  va_list args;
  va_start(args, szFormat);
  std::string line = zel::text::VFormatA(szFormat, args);
  va_end(args);
  if (line.size() > kMaxTraceChars) line.resize(kMaxTraceChars);
  OutputDebugStringA(line.c_str());
}
