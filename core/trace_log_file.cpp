// Appends one trace line to the log file named in the registry.
#include "core/trace_log_file.h"

#include <cstring>
#include <mutex>

#include "core/trace.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"

namespace zel::core {

namespace {
// Seeking to the end and writing are two calls; threads of this process take turns.
std::mutex g_appendLock;
}  // namespace

void AppendTraceLogLine(LPCWSTR szLogFileName, const char* line, size_t len) {
  // The line and its "\n" in one write, so that lines of different threads never mix.
  char buffer[ZEL_TRACE_LINE_BYTES + 1];
  if (len >= ZEL_TRACE_LINE_BYTES) return;
  std::memcpy(buffer, line, len);
  buffer[len] = '\n';
  std::lock_guard<std::mutex> g(g_appendLock);
  HANDLE hFile = CreateFileW(szLogFileName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (SetFilePointer(hFile, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER)
    WriteFile(hFile, buffer, static_cast<DWORD>(len + 1), &written, nullptr);
  CloseHandle(hFile);
}

}  // namespace zel::core
