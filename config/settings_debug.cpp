// CfgDebugPrint: formats a line of at most 255 characters and sends it to the debugger output.
#include "config/settings_debug.h"

#include <cstdarg>
#include <string>

#include "platform/debug/debug_output.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/format.h"

namespace {
constexpr size_t kMaxLineChars = 255;
}  // namespace

void CfgDebugPrint(const char* szFormat, ...) {
  const DWORD lastError = GetLastError();
  if (szFormat != nullptr) {
    va_list args;
    va_start(args, szFormat);
    std::string line = zel::text::VFormatA(szFormat, args);
    va_end(args);
    if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
    OutputDebugStringA(line.c_str());
  }
  SetLastError(lastError);
}
