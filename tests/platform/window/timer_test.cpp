// Timers on the manual clock: when WM_TIMER comes, coalescing, timer procedures, thread
// timers, and a blocking GetMessage woken by a timer on the auto-advancing clock.
#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/window/injection.h"
#include "tests/platform/window/window_test_support.h"

namespace {

using zel::clock::AutoAdvance;
using zel::clock::ScopedManualClock;
using zel::window::testing::MakeWindow;
using zel::window::testing::Recorder;

// Checks timers on a clock the test moves by hand, so no real time has to pass. A typical test
// sets a timer, advances the clock and calls TimerMessagesNow to drain and count what is due. With
// AutoAdvance::Yes the clock moves on by itself while the thread waits for a message. The clock is
// created before the timers, so that their periods are measured on it.
class TimerTest : public ::testing::Test {
 protected:
  ~TimerTest() override { zel::window::DestroyWindowsOfCurrentThread(); }
  Recorder r;
};

// Dispatching is what runs the window or timer procedure. The loop ends because the manual clock
// stands still meanwhile and a due timer gives one message until its next period is over.
int TimerMessagesNow() {
  int n = 0;
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

TEST_F(TimerTest, WindowTimerFiresOnTheClockAndCoalesces) {
  ScopedManualClock clock;
  HWND hwnd = MakeWindow(&r);
  EXPECT_EQ(SetTimer(hwnd, 7, 1000, nullptr), 7u);
  clock.Advance(999);
  EXPECT_EQ(TimerMessagesNow(), 0);
  clock.Advance(1);
  EXPECT_EQ(TimerMessagesNow(), 1);
  ASSERT_EQ(r.Count(WM_TIMER), 1);
  EXPECT_EQ(r.Messages().back().wParam, 7u);
  // Five periods pass at once, bringing the clock to 6000. The next message is then due at 7000,
  // so the 999 that follows stops just short of it.
  clock.Advance(5000);
  EXPECT_EQ(TimerMessagesNow(), 1) << "a late reader gets one WM_TIMER, not a backlog";
  clock.Advance(999);
  EXPECT_EQ(TimerMessagesNow(), 0) << "the next period counts from the last WM_TIMER";
  EXPECT_TRUE(KillTimer(hwnd, 7));
  clock.Advance(10'000);
  EXPECT_EQ(TimerMessagesNow(), 0);
  EXPECT_FALSE(KillTimer(hwnd, 7));
}

TEST_F(TimerTest, SettingAgainRestartsThePeriod) {
  ScopedManualClock clock;
  HWND hwnd = MakeWindow(&r);
  SetTimer(hwnd, 1, 1000, nullptr);
  clock.Advance(800);
  // Moves the due time from 1000 to 1800: nothing has come at 1600, and one message comes at 1800.
  SetTimer(hwnd, 1, 1000, nullptr);
  clock.Advance(800);
  EXPECT_EQ(TimerMessagesNow(), 0);
  clock.Advance(200);
  EXPECT_EQ(TimerMessagesNow(), 1);
}

// A timer procedure gets no pointer to the test's data, so calls are noted in a global, which the
// test clears first.
std::vector<UINT_PTR> g_procCalls;
void RecordTimerProc(HWND, UINT msg, UINT_PTR id, DWORD) {
  if (msg == WM_TIMER) g_procCalls.push_back(id);
}

TEST_F(TimerTest, ThreadTimersGetFreshIdsAndCallTheirProcedure) {
  ScopedManualClock clock;
  g_procCalls.clear();
  const UINT_PTR first = SetTimer(nullptr, 0, 100, RecordTimerProc);
  const UINT_PTR second = SetTimer(nullptr, 12345, 200, RecordTimerProc);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_NE(second, 12345u) << "an id that names no thread timer is not taken";
  // At 100 only the first timer is due; the second would come at 200.
  clock.Advance(100);
  EXPECT_EQ(TimerMessagesNow(), 1);
  EXPECT_EQ(g_procCalls, (std::vector<UINT_PTR>{first}));
  EXPECT_EQ(SetTimer(nullptr, first, 50, RecordTimerProc), first) << "naming an existing thread timer resets it";
  KillTimer(nullptr, second);
  // The reset made the first timer due at 150, and the second is gone, so only the first id is
  // added.
  clock.Advance(50);
  EXPECT_EQ(TimerMessagesNow(), 1);
  EXPECT_EQ(g_procCalls, (std::vector<UINT_PTR>{first, first}));
  KillTimer(nullptr, first);
}

TEST_F(TimerTest, DestroyedWindowsTimersStop) {
  ScopedManualClock clock;
  Recorder other;
  HWND hwnd = MakeWindow(&other);
  SetTimer(hwnd, 3, 100, nullptr);
  DestroyWindow(hwnd);
  clock.Advance(1000);
  EXPECT_EQ(TimerMessagesNow(), 0);
  EXPECT_EQ(SetTimer(hwnd, 3, 100, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TimerTest, OnlyTheOwnerThreadSetsAWindowsTimer) {
  HWND hwnd = MakeWindow(&r);
  DWORD error = 0;
  const DWORD id = zel::kernel::testing::JoinThread(zel::kernel::testing::StartThread([&] {
    const UINT_PTR got = SetTimer(hwnd, 1, 100, nullptr);
    // Read on the calling thread, because the last error is kept per thread.
    error = GetLastError();
    return static_cast<DWORD>(got);
  }));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

TEST_F(TimerTest, BlockingGetMessageWakesForATimerOnTheAutoAdvancingClock) {
  ScopedManualClock clock(AutoAdvance::Yes);
  HWND hwnd = MakeWindow(&r);
  const ULONGLONG start = GetTickCount64();
  SetTimer(hwnd, 9, 30'000, nullptr);
  MSG m;
  // The queue is empty, so the call blocks and the clock jumps to the due time; exactly 30000 ms
  // have then passed on it.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_EQ(GetTickCount64() - start, 30'000u);
  KillTimer(hwnd, 9);
}

TEST_F(TimerTest, PumpRunsTimersForItsClockTime) {
  ScopedManualClock clock(AutoAdvance::Yes);
  HWND hwnd = MakeWindow(&r);
  SetTimer(hwnd, 2, 1000, nullptr);
  // Messages come at 1000, 2000 and 3000; the next, at 4000, lies beyond the 3500 given.
  EXPECT_EQ(zel::window::PumpMessages(3500), 3);
  EXPECT_EQ(r.Count(WM_TIMER), 3);
}

}  // namespace
