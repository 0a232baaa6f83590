// GetSystemTimes over /proc/stat, with a replaceable source for tests.
#include "platform/system/system_times.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"

namespace zel::system {
namespace {

// Turns the kernel's tick counters, or the answer of a replacement source, into idle, kernel and
// user times in units of 100 nanoseconds. GetSystemTimes copies the source under the lock, runs it
// or else ReadProcStat, and fills the three outputs only on success. Parsing works on a local
// result, so a malformed or overflowing line leaves the caller's times alone.
constexpr ULONGLONG kHundredNsPerSecond = 10'000'000;
// The aggregate line is a few hundred bytes; anything longer is not the line we know.
constexpr size_t kMaxStatLine = 1024;

std::mutex g_sourceLock;
SystemTimesSource g_source;

bool NextNumber(std::string_view& rest, ULONGLONG& value) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) return false;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // A number must be followed by a space, a newline or the end of the text, so "12x" is refused
  // and not read as 12.
  if (ec != std::errc() || (end != rest.data() + rest.size() && *end != ' ' && *end != '\n')) return false;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  return true;
}

bool SumTicks(std::initializer_list<ULONGLONG> parts, ULONGLONG unit, ULONGLONG& out) {
  ULONGLONG sum = 0;
  for (ULONGLONG p : parts)
    if (__builtin_add_overflow(sum, p, &sum)) return false;
  return !__builtin_mul_overflow(sum, unit, &out);
}

bool ReadProcStat(SystemTimes& times, DWORD& error) {
  FILE* f = std::fopen("/proc/stat", "r");
  if (!f) {
    error = ERROR_CANTREAD;
    return false;
  }
  char line[kMaxStatLine];
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const long tps = sysconf(_SC_CLK_TCK);
  if (!got || tps <= 0 || !ParseProcStatCpuLine(line, static_cast<ULONGLONG>(tps), times)) {
    error = ERROR_INVALID_DATA;
    return false;
  }
  return true;
}

}  // namespace

bool ParseProcStatCpuLine(std::string_view line, ULONGLONG ticksPerSecond, SystemTimes& times) {
  // Above 10,000,000 ticks per second the unit worked out below would round down to 0.
  if (ticksPerSecond == 0 || ticksPerSecond > kHundredNsPerSecond) return false;
  if (line.size() > kMaxStatLine || !line.starts_with("cpu ")) return false;
  std::string_view rest = line.substr(4);
  // user nice system idle are always there; iowait, irq and softirq on every current kernel.
  ULONGLONG f[7] = {};
  int count = 0;
  while (count < 7 && NextNumber(rest, f[count])) ++count;
  if (count < 4) return false;
  // At 100 ticks per second one tick is 100,000 units. The division drops any remainder.
  const ULONGLONG unit = kHundredNsPerSecond / ticksPerSecond;
  const ULONGLONG user = f[0], nice = f[1], system = f[2], idle = f[3];
  const ULONGLONG iowait = f[4], irq = f[5], softirq = f[6];
  SystemTimes t;
  // Kernel time includes idle time, as Windows reports it, so busy time is kernel plus user minus
  // idle. With 30 system ticks, 50 idle ticks and the rest 0 at 100 per second, idle becomes
  // 5,000,000 and kernel 8,000,000.
  if (!SumTicks({idle, iowait}, unit, t.idle) || !SumTicks({system, irq, softirq, idle, iowait}, unit, t.kernel) ||
      !SumTicks({user, nice}, unit, t.user))
    return false;
  times = t;
  return true;
}

void SetSystemTimesSource(SystemTimesSource source) {
  std::lock_guard<std::mutex> g(g_sourceLock);
  g_source = std::move(source);
}

}  // namespace zel::system

namespace {
void ToFileTime(ULONGLONG v, FILETIME* ft) {
  ft->dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}
}  // namespace

BOOL GetSystemTimes(FILETIME* lpIdleTime, FILETIME* lpKernelTime, FILETIME* lpUserTime) {
  if (!lpIdleTime || !lpKernelTime || !lpUserTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  zel::system::SystemTimesSource source;
  {
    // Copied so that the source runs outside the lock; one that calls SetSystemTimesSource would
    // otherwise lock the same mutex twice.
    std::lock_guard<std::mutex> g(zel::system::g_sourceLock);
    source = zel::system::g_source;
  }
  zel::system::SystemTimes times;
  DWORD error = ERROR_SUCCESS;
  const bool ok = source ? source(times, error) : zel::system::ReadProcStat(times, error);
  if (!ok) {
    // A source may fail without setting error, and the general failure then keeps the caller from
    // reading a success code.
    SetLastError(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
    return FALSE;
  }
  ToFileTime(times.idle, lpIdleTime);
  ToFileTime(times.kernel, lpKernelTime);
  ToFileTime(times.user, lpUserTime);
  return TRUE;
}
