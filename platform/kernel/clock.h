// The one clock: every wait time-out, Sleep, tick count, wall time and timer reads it, so a
// test can swap in a manual clock and run 120 s of waiting at once.
#pragma once

#include "platform/base/win_types.h"

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetSystemTime(SYSTEMTIME* utc);
void GetLocalTime(SYSTEMTIME* local);
void GetSystemTimeAsFileTime(FILETIME* utc);
// FALSE with ERROR_INVALID_PARAMETER for fields out of range (years 1601..30827).
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace zel::clock {

enum class AutoAdvance { No, Yes };

// From now on time moves only by Advance. The tick count carries on from its current value;
// the wall clock starts at utcStart. With AutoAdvance::Yes, a wait or Sleep that would block
// jumps the clock to the earliest pending deadline once the process has been quiet for a few
// real ms (longer while a CreateThread thread is still running), so single-threaded waits
// on time-outs finish at once.
void UseManualClock(const SYSTEMTIME& utcStart, AutoAdvance autoAdvance = AutoAdvance::No);
void UseManualClock(AutoAdvance autoAdvance = AutoAdvance::No);  // wall clock starts at now
// Moves the manual clock forward and wakes waits whose deadline it passes; ignored (false)
// on the real clock.
bool Advance(ULONGLONG ms);
void UseRealClock();
bool IsManualClock();
// For tests on the manual clock: waits (really, up to realLimitMs) until at least `count`
// waits with a time-out are blocked, so that an Advance reaches them; false on running out.
bool WaitForTimedWaiters(int count, DWORD realLimitMs = 10'000);

// Minutes to add to local time to get UTC (the Win32 Bias: UTC+1 is -60). Used by every
// local-time conversion instead of the host zone until UseHostTimeZone.
void SetTimeZoneBias(LONG minutes);
void UseHostTimeZone();
// The bias in effect at the given UTC instant (host zones have daylight saving).
LONG TimeZoneBiasAt(const FILETIME& utc);

// A manual clock for the life of a scope (a test body), the real one afterwards.
class ScopedManualClock {
 public:
  explicit ScopedManualClock(AutoAdvance autoAdvance = AutoAdvance::No) { UseManualClock(autoAdvance); }
  explicit ScopedManualClock(const SYSTEMTIME& utcStart, AutoAdvance autoAdvance = AutoAdvance::No) {
    UseManualClock(utcStart, autoAdvance);
  }
  ~ScopedManualClock() { UseRealClock(); }
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;
  void Advance(ULONGLONG ms) { clock::Advance(ms); }
};

}  // namespace zel::clock
