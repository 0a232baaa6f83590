// Real, manual and auto-advancing time behind one set of calls. Manual time changes only
// under the dispatcher lock, so a waiter that has checked its deadline cannot miss a wake.
#include "platform/kernel/clock.h"
#include "platform/kernel/clock_wait.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel/file_time_value.h"
#include "platform/kernel/waitable.h"

namespace zel::clock {

namespace {
// Quiet spells after which an auto-advancing clock jumps: short when no CreateThread thread
// is running, longer while one is, since it may be about to signal.
constexpr auto kQuietGrace = std::chrono::milliseconds(3);
constexpr auto kBusyGrace = std::chrono::milliseconds(100);

// Written only with DispatcherLock() held; atomic so that NowUs and WallNow can read the clock
// without that lock.
std::atomic<bool> g_manual{false};
std::atomic<bool> g_autoAdvance{false};
std::atomic<ULONGLONG> g_manualNowUs{0};
// Wall time (100 ns since 1601) at manual tick g_manualTickBase (µs).
std::atomic<ULONGLONG> g_manualWallBase{0};
std::atomic<ULONGLONG> g_manualTickBase{0};

ULONGLONG RealNowUs() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

ULONGLONG RealWallNow() {
  using namespace std::chrono;
  // Nanoseconds over 100 give FILETIME units, still counted from 1970 until the offset below is
  // added.
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return kernel::kUnixEpochAsFileTime + static_cast<ULONGLONG>(since1970);
}

void SwitchToManual(ULONGLONG wallStart, AutoAdvance autoAdvance) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  // Read before g_manual changes, so the tick count carries on from whichever clock was in use.
  const ULONGLONG tick = NowUs();
  g_manualNowUs = tick;
  g_manualTickBase = tick;
  g_manualWallBase = wallStart;
  g_autoAdvance = autoAdvance == AutoAdvance::Yes;
  // Set after the base values, so that a lock-free reader leaving the real clock finds them filled
  // in.
  g_manual = true;
  kernel::WakeAllWaiters();
}

// Jumps the clock to the earliest pending deadline; DispatcherLock() held.
void JumpToEarliestDeadline() {
  const ULONGLONG target = kernel::EarliestWaitDeadline();
  // Time must not move back, so a deadline already reached causes no jump.
  if (target == kNoDeadline || target <= g_manualNowUs) return;
  g_manualNowUs = target;
  kernel::WakeAllWaiters();
}
}  // namespace

ULONGLONG NowUs() { return g_manual ? g_manualNowUs.load() : RealNowUs(); }

ULONGLONG WallNow() {
  if (!g_manual) return RealWallNow();
  // With a tick base of 5,000,000 µs and a current tick of 5,002,000 µs, 2,000 µs have passed,
  // which adds 20,000 units of 100 ns (2 ms).
  return g_manualWallBase + (g_manualNowUs - g_manualTickBase) * 10;
}

void BlockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, ULONGLONG deadline) {
  if (!g_manual) {
    if (deadline == kNoDeadline) {
      cv.wait(lock);
    } else {
      // The deadline converts straight back because RealNowUs counts microseconds from the same
      // steady_clock epoch.
      cv.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline)));
    }
    return;
  }
  // Without auto-advance a manual deadline has no real time-out: Advance wakes the waiters and the
  // caller compares its deadline again.
  if (!g_autoAdvance || deadline == kNoDeadline) {
    cv.wait(lock);
    return;
  }
  const ULONGLONG activityBefore = kernel::KernelActivity();
  const auto grace = kernel::RunnableKernelThreads() > 0 ? kBusyGrace : kQuietGrace;
  if (cv.wait_for(lock, grace) == std::cv_status::no_timeout) return;
  // The lock was released during the wait, so the mode is checked again. Changed activity means
  // the process was not quiet; the clock then stays put and the caller's next call starts a new
  // grace period. The jump takes the earliest deadline of all waits, so with deadlines at 50 ms
  // and 200 ms the later waiter may move the clock only to 50 ms.
  if (g_manual && g_autoAdvance && kernel::KernelActivity() == activityBefore) JumpToEarliestDeadline();
}

void UseManualClock(const SYSTEMTIME& utcStart, AutoAdvance autoAdvance) {
  FILETIME ft{};
  // The fallback start when utcStart holds fields that do not convert.
  ULONGLONG wall = RealWallNow();
  if (SystemTimeToFileTime(&utcStart, &ft)) wall = kernel::FileTimeValue(ft);
  SwitchToManual(wall, autoAdvance);
}

void UseManualClock(AutoAdvance autoAdvance) { SwitchToManual(RealWallNow(), autoAdvance); }

bool Advance(ULONGLONG ms) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  if (!g_manual) return false;
  g_manualNowUs += ms * 1000;
  kernel::WakeAllWaiters();
  return true;
}

void UseRealClock() {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  g_manual = false;
  g_autoAdvance = false;
  kernel::WakeAllWaiters();
}

bool IsManualClock() { return g_manual; }

bool WaitForTimedWaiters(int count, DWORD realLimitMs) {
  return kernel::WaitForTimedWaiters(count, std::chrono::milliseconds(realLimitMs));
}

}  // namespace zel::clock

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  zel::kernel::WaitOnObjects({}, false, milliseconds);
}

// Keeps the low 32 bits, so it wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
ULONGLONG GetTickCount64() { return zel::clock::NowUs() / 1000; }

void GetSystemTimeAsFileTime(FILETIME* utc) {
  if (utc) *utc = zel::kernel::ToFileTime(zel::clock::WallNow());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  if (zel::clock::IsManualClock()) {
    // Microseconds times 10 match the fixed frequency: 1,500 µs gives 15,000 counts, or 1.5 ms.
    count->QuadPart = static_cast<LONGLONG>(zel::clock::NowUs() * 10);
  } else {
    using namespace std::chrono;
    count->QuadPart = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
  }
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 10'000'000;  // 100 ns counts on either clock
  return TRUE;
}
