// GetSystemTimes: the machine's accumulated idle, kernel and user times, read from /proc/stat.
// Tests replace the source so that idle checks see chosen figures.
#pragma once

#include <functional>
#include <string_view>

#include "platform/base/win_types.h"

// As on the original platform, the times are in 100 ns units and the kernel time includes the
// idle time. FALSE with ERROR_INVALID_PARAMETER for a null argument, or with the source's error
// (ERROR_CANTREAD, ERROR_INVALID_DATA) when the figures cannot be had.
BOOL GetSystemTimes(FILETIME* lpIdleTime, FILETIME* lpKernelTime, FILETIME* lpUserTime);

namespace zel::system {

struct SystemTimes {
  ULONGLONG idle = 0;    // 100 ns units
  ULONGLONG kernel = 0;  // includes idle
  ULONGLONG user = 0;
};

// Parses the aggregate "cpu " line of /proc/stat (ticks of ticksPerSecond). False when the
// line is not that line, a field is missing or not a number, or the figures overflow.
bool ParseProcStatCpuLine(std::string_view line, ULONGLONG ticksPerSecond, SystemTimes& times);

// A source answers the current times or false with a Win32 error code in `error`.
using SystemTimesSource = std::function<bool(SystemTimes& times, DWORD& error)>;
// An empty source restores /proc/stat.
void SetSystemTimesSource(SystemTimesSource source);

}  // namespace zel::system
