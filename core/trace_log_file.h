// The trace log file: each ordinary trace line is appended on its own, the file opened and
// closed around it.
#pragma once

#include "platform/base/win_types.h"

namespace zel::core {

// Appends the line and "\n" in one write; a file that cannot be opened is skipped silently.
void AppendTraceLogLine(LPCWSTR szLogFileName, const char* line, size_t len);

}  // namespace zel::core
