// Local time and UTC through FILETIME and the platform clock's time zone.
#include "pim/local_time.h"

#include "platform/kernel/clock.h"

namespace {
// Converts SYSTEMTIME values between local time and UTC, and moves them by minutes, by way of
// FILETIME. The public functions differ only in the step they hand to ConvertThroughFileTime,
// which checks the pointers, runs the step between the two conversions and clears the
// milliseconds. FILETIME counts units of 100 nanoseconds, so a minute is 600,000,000 of them.
constexpr LONGLONG kTicksPerMinute = 60LL * 10000000LL;

LONGLONG Ticks(const FILETIME& ft) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
FILETIME FromTicks(LONGLONG ticks) {
  const auto value = static_cast<ULONGLONG>(ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

template <class Convert>
bool ConvertThroughFileTime(const SYSTEMTIME* in, SYSTEMTIME* out, Convert convert) {
  if (in == nullptr || out == nullptr) return false;
  FILETIME from{};
  FILETIME to{};
  // The input is fully read before out is written, so both may be the same object, as in
  // ShiftSystemTime.
  if (!SystemTimeToFileTime(in, &from) || !convert(&from, &to) || !FileTimeToSystemTime(&to, out)) return false;
  out->wMilliseconds = 0;
  return true;
}
}  // namespace

bool LocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc) {
  return ConvertThroughFileTime(local, utc, [](const FILETIME* l, FILETIME* u) { return LocalFileTimeToFileTime(l, u) != FALSE; });
}

bool SystemTimeToLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local) {
  return ConvertThroughFileTime(utc, local, [](const FILETIME* u, FILETIME* l) { return FileTimeToLocalFileTime(u, l) != FALSE; });
}

bool ShiftSystemTime(SYSTEMTIME* time, LONGLONG minutes) {
  return ConvertThroughFileTime(time, time, [minutes](const FILETIME* in, FILETIME* out) {
    const LONGLONG ticks = Ticks(*in) + minutes * kTicksPerMinute;
    // A negative count would become a huge unsigned value in FromTicks.
    if (ticks < 0) return false;
    *out = FromTicks(ticks);
    return true;
  });
}
