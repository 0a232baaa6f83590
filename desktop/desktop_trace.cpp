// Formatting the desktop code's debug lines with the system's formatter.
#include "desktop/desktop_trace.h"

#include <cstdarg>
#include <string>

#include "platform/debug/debug_output.h"
#include "platform/text/format.h"

void ods(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = zel::text::VFormatA(format, args);
  va_end(args);
  if (line.size() > kIconTraceChars) line.resize(kIconTraceChars);
  line += "\n";
  OutputDebugStringA(line.c_str());
}

void ods(ZelMyCompTrace trace, LPCSTR format, ...) {
  if (trace == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string line = zel::text::VFormatA(format, args);
  va_end(args);
  if (line.size() > kShellItemTraceChars) line.resize(kShellItemTraceChars);
  trace(line.c_str());
}
