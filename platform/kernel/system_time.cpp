// Calendar conversions between SYSTEMTIME and FILETIME, and local time through the clock's
// time-zone setting (a fixed bias, or the host zone with its daylight saving).
#include <atomic>
#include <ctime>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"

namespace zel::clock {

namespace {
using kernel::kFileTimeUnitsPerMinute;
using kernel::kFileTimeUnitsPerMs;
using kernel::kUnixEpochAsFileTime;

// Converts between calendar fields and 64-bit counts of time units since 1601, and shifts those
// counts between UTC and local time. A calendar date becomes a day number through DaysSince1601,
// and CivilFromDays undoes that; the time of day is handled apart as milliseconds. Local
// conversions ask TimeZoneBiasAt for minutes to subtract from UTC, which come from the host zone
// or from the fixed bias. Those two settings are the only shared state, and both are atomics.
std::atomic<bool> g_hostZone{true};
std::atomic<LONG> g_bias{0};

constexpr ULONGLONG kUnitsPerDay = 24ull * 60 * kFileTimeUnitsPerMinute;
constexpr ULONGLONG kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1601-01-01 to the given civil date (proleptic Gregorian).
LONGLONG DaysSince1601(int y, int m, int d) {
  // Shift to a March-based year so the leap day ends the year (Howard Hinnant's algorithm).
  y -= m <= 2;
  const LONGLONG era = y / 400;
  const LONGLONG yoe = y - era * 400;
  // Months count from March as 0, so January is 10. For 1601-01-01 the shifted year is 1600, era
  // is 4, yoe is 0 and doy is (153 * 10 + 2) / 5 = 306; 4 * 146097 + 306 - 584694 gives day 0.
  const LONGLONG doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const LONGLONG doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  constexpr LONGLONG kDaysFrom0000To1601 = 584694;  // 0000-03-01 .. 1601-01-01
  return era * 146097 + doe - kDaysFrom0000To1601;
}

// Inverse of DaysSince1601, using the same March-based year and the same 584694 offset, so the two
// must change together. Day 0 gives era 4, doe 306 and mp 10, which is January 1 of 1600 + 1.
void CivilFromDays(LONGLONG days, int& y, int& m, int& d) {
  const LONGLONG z = days + 584694;
  const LONGLONG era = z / 146097;
  const LONGLONG doe = z - era * 146097;
  // The divisions take out leap days so that 365 divides evenly. The last term matters only on the
  // final day of an era: for doe 146096 the sum is 145999, giving year 399, where without it
  // 146000 / 365 would spill into year 400.
  const LONGLONG yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const LONGLONG doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const LONGLONG mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// tm_gmtoff is seconds east of UTC while a bias is minutes to add to local time to reach UTC,
// hence the minus sign: two hours east is 7200 seconds and gives -120. Instants before 1970, or
// ones localtime_r refuses, get a bias of 0.
LONG HostBiasAt(ULONGLONG utc) {
  const time_t t = static_cast<time_t>((utc - kUnixEpochAsFileTime) / (1000 * kFileTimeUnitsPerMs));
  struct tm local {};
  if (utc < kUnixEpochAsFileTime || !localtime_r(&t, &local)) return 0;
  return static_cast<LONG>(-local.tm_gmtoff / 60);
}
}  // namespace

void SetTimeZoneBias(LONG minutes) {
  // The bias is stored before the flag is cleared, so a reader that sees g_hostZone go false also
  // finds the new bias.
  g_bias = minutes;
  g_hostZone = false;
}
void UseHostTimeZone() { g_hostZone = true; }

LONG TimeZoneBiasAt(const FILETIME& utc) {
  return g_hostZone ? HostBiasAt(kernel::FileTimeValue(utc)) : g_bias.load();
}

}  // namespace zel::clock

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  using namespace zel::clock;
  // The month is checked before DaysInMonth runs, which keeps its table index within 0 to 11. A
  // second of 60 is refused, and wDayOfWeek is not looked at.
  if (!st || !ft || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG days = static_cast<ULONGLONG>(DaysSince1601(st->wYear, st->wMonth, st->wDay));
  const ULONGLONG ms = ((st->wHour * 60ull + st->wMinute) * 60 + st->wSecond) * 1000 + st->wMilliseconds;
  *ft = zel::kernel::ToFileTime(days * kUnitsPerDay + ms * zel::kernel::kFileTimeUnitsPerMs);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  using namespace zel::clock;
  // Values with the top bit set are refused, so the day count below stays positive as a signed
  // number.
  if (!ft || !st || zel::kernel::FileTimeValue(*ft) > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG v = zel::kernel::FileTimeValue(*ft);
  const LONGLONG days = static_cast<LONGLONG>(v / kUnitsPerDay);
  ULONGLONG ms = (v % kUnitsPerDay) / zel::kernel::kFileTimeUnitsPerMs;
  int y, m, d;
  CivilFromDays(days, y, m, d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // Sunday is 0, so day 0 maps to 1.
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wMilliseconds = static_cast<WORD>(ms % 1000);
  ms /= 1000;
  st->wSecond = static_cast<WORD>(ms % 60);
  ms /= 60;
  st->wMinute = static_cast<WORD>(ms % 60);
  st->wHour = static_cast<WORD>(ms / 60);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const LONGLONG bias = zel::clock::TimeZoneBiasAt(*utc);
  // The arithmetic is signed because the bias may have either sign. A bias of -120 adds two hours;
  // a result before 1601 is clamped to 0 rather than wrapping to a huge value.
  const auto shifted = static_cast<LONGLONG>(zel::kernel::FileTimeValue(*utc)) -
                       bias * static_cast<LONGLONG>(zel::kernel::kFileTimeUnitsPerMinute);
  *local = zel::kernel::ToFileTime(static_cast<ULONGLONG>(shifted < 0 ? 0 : shifted));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  if (!local || !utc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The bias belongs to the UTC instant; taking it at the local value as if it were UTC is
  // off only within the hours around a daylight-saving change.
  const LONGLONG bias = zel::clock::TimeZoneBiasAt(*local);
  const auto shifted = static_cast<LONGLONG>(zel::kernel::FileTimeValue(*local)) +
                       bias * static_cast<LONGLONG>(zel::kernel::kFileTimeUnitsPerMinute);
  *utc = zel::kernel::ToFileTime(static_cast<ULONGLONG>(shifted < 0 ? 0 : shifted));
  return TRUE;
}

void GetSystemTime(SYSTEMTIME* utc) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToSystemTime(&ft, utc);
}

// Both conversions work from a single clock reading, so date, time and bias all belong to the same
// instant.
void GetLocalTime(SYSTEMTIME* local) {
  FILETIME ft, localFt;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToLocalFileTime(&ft, &localFt);
  FileTimeToSystemTime(&localFt, local);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const ULONGLONG x = zel::kernel::FileTimeValue(*a), y = zel::kernel::FileTimeValue(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
