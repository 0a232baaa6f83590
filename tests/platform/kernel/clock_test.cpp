// The one clock: manual and auto-advancing time behind waits, Sleep and the time calls,
// calendar conversions and the time-zone setting.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

using zel::clock::AutoAdvance;
using zel::clock::ScopedManualClock;
using zel::kernel::FileTimeValue;
using zel::kernel::ToFileTime;
using zel::kernel::testing::JoinThread;
using zel::kernel::testing::StartThread;

// Runs the Win32 time and wait calls on a clock the tests control. A ScopedManualClock holds time
// still until Advance, or, with AutoAdvance::Yes, lets blocked waits move it to the next deadline;
// real time returns when the scope ends. Where another thread waits, the test must know that it is
// waiting before it moves the clock. The calendar tests convert fixed values and need no clock,
// and the time-zone tests change a shared setting that their fixture puts back.
constexpr auto kRealBound = std::chrono::seconds(2);  // far below what the simulated waits last

// The third field, the day of the week, stays 0: the conversion to a file time does not depend on
// it, and the way back works it out.
SYSTEMTIME Utc(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  return SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
}

TEST(ManualClock, TimeMovesOnlyByAdvance) {
  ScopedManualClock clock(Utc(2024, 3, 1, 8, 0, 0));
  const ULONGLONG tick = GetTickCount64();
  LARGE_INTEGER qpc0, qpc1, freq;
  QueryPerformanceCounter(&qpc0);
  // Real time passes here, and the tick count must not notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(GetTickCount64(), tick);
  clock.Advance(1500);
  EXPECT_EQ(GetTickCount64(), tick + 1500);
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(tick + 1500));
  QueryPerformanceCounter(&qpc1);
  QueryPerformanceFrequency(&freq);
  // Dividing by the frequency turns counter steps into milliseconds, so the check holds for
  // whatever frequency the clock reports.
  EXPECT_EQ((qpc1.QuadPart - qpc0.QuadPart) * 1000 / freq.QuadPart, 1500);
  SYSTEMTIME now;
  GetSystemTime(&now);
  EXPECT_EQ(now.wYear, 2024);
  EXPECT_EQ(now.wHour, 8);
  EXPECT_EQ(now.wSecond, 1);
  EXPECT_EQ(now.wMilliseconds, 500);
}

TEST(ManualClock, LongTimeOutEndsWhenAdvancePassesItsDeadline) {
  ScopedManualClock clock;
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE waiter = StartThread([never] { return WaitForSingleObject(never, 120'000); });
  // Without this the clock could advance before the thread starts waiting. Its deadline would then
  // lie 120'000 after the new time, the final step of 1 would not reach it, and the join would
  // hang.
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  clock.Advance(119'999);
  // Gives a thread that was woken too soon real time to finish, so that the poll below can catch
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(WaitForSingleObject(waiter, 0), WAIT_TIMEOUT) << "woke before its deadline";
  clock.Advance(1);
  EXPECT_EQ(JoinThread(waiter), WAIT_TIMEOUT);
  CloseHandle(never);
}

TEST(ManualClock, SignalStillEndsAWaitEarly) {
  ScopedManualClock clock;
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE waiter = StartThread([e] { return WaitForSingleObject(e, 120'000); });
  // No handshake is needed: an auto-reset event stays set until a wait takes it, so either order
  // ends the wait.
  SetEvent(e);
  EXPECT_EQ(JoinThread(waiter), WAIT_OBJECT_0);
  CloseHandle(e);
}

TEST(AutoAdvanceClock, LoneWaitJumpsToItsDeadline) {
  ScopedManualClock clock(AutoAdvance::Yes);
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const ULONGLONG tick = GetTickCount64();
  const auto realStart = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(never, 120'000), WAIT_TIMEOUT);
  EXPECT_EQ(GetTickCount64(), tick + 120'000);
  Sleep(30'000);
  EXPECT_EQ(GetTickCount64(), tick + 150'000);
  // 150 simulated seconds have passed, so staying under the bound proves that nothing really
  // slept.
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, kRealBound);
  CloseHandle(never);
}

TEST(AutoAdvanceClock, JumpsOnlyAsFarAsTheEarliestPendingDeadline) {
  ScopedManualClock clock(AutoAdvance::Yes);
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const ULONGLONG tick = GetTickCount64();
  // The deadlines are 1000 and 120'000. The clock may go only to 1000, where the setter wakes and
  // signals. It also must not jump while the setter has started but is not yet asleep, or the main
  // wait would time out.
  HANDLE setter = StartThread([e] {
    Sleep(1000);
    SetEvent(e);
    return DWORD{0};
  });
  EXPECT_EQ(WaitForSingleObject(e, 120'000), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount64(), tick + 1000);
  JoinThread(setter);
  CloseHandle(e);
}

TEST(AutoAdvanceClock, RepeatedShortSleepsAddUp) {
  ScopedManualClock clock(AutoAdvance::Yes);
  const ULONGLONG tick = GetTickCount64();
  for (int i = 0; i < 20; ++i) Sleep(500);
  EXPECT_EQ(GetTickCount64(), tick + 10'000);
}

TEST(RealClock, ScopeEndRestoresRealTime) {
  { ScopedManualClock clock; }
  EXPECT_FALSE(zel::clock::IsManualClock());
  // With no manual clock installed there is nothing to move, and Advance says so by returning
  // false.
  EXPECT_FALSE(zel::clock::Advance(10));
  const ULONGLONG tick = GetTickCount64();
  const auto start = std::chrono::steady_clock::now();
  Sleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  // One millisecond less than the sleep, because a tick count in whole milliseconds can round the
  // difference down.
  EXPECT_GE(GetTickCount64(), tick + 19);
}

TEST(RealClock, WallClockFollowsTheHost) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const auto hostUnits = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count() * 10;
  // Both sides count 100 ns units since 1970: microseconds times 10 for the host, and the file
  // time less the offset from 1601. The cast makes the difference signed, so either clock may be
  // ahead.
  const LONGLONG ours = static_cast<LONGLONG>(FileTimeValue(ft) - zel::kernel::kUnixEpochAsFileTime);
  EXPECT_LT(std::llabs(ours - hostUnits), 10'000'000) << "more than a second apart";
}

// dayOfWeek counts from Sunday = 0 and is kept apart from st, where Utc leaves it at 0.
struct CalendarCase {
  SYSTEMTIME st;
  ULONGLONG fileTime;
  WORD dayOfWeek;
};

class Calendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(Calendar, ConvertsBothWays) {
  const CalendarCase& c = GetParam();
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
  EXPECT_EQ(FileTimeValue(ft), c.fileTime);
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, c.st.wYear);
  EXPECT_EQ(back.wMonth, c.st.wMonth);
  EXPECT_EQ(back.wDay, c.st.wDay);
  EXPECT_EQ(back.wHour, c.st.wHour);
  EXPECT_EQ(back.wMinute, c.st.wMinute);
  EXPECT_EQ(back.wSecond, c.st.wSecond);
  EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
  EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
}

// 1601-01-01 is the zero of file times and a Monday. 1970 lies 134'774 days later, each of
// 864'000'000'000 units, which gives 116444736000000000. 29 February 2000 exists because 2000 is
// divisible by 400.
INSTANTIATE_TEST_SUITE_P(Table, Calendar,
                         ::testing::Values(CalendarCase{Utc(1601, 1, 1), 0, 1},
                                           CalendarCase{Utc(1970, 1, 1), 116444736000000000ull, 4},
                                           CalendarCase{Utc(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
                                           CalendarCase{Utc(2024, 12, 31, 23, 59, 59, 999), 133801631999990000ull, 2},
                                           CalendarCase{Utc(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull, 5}));

TEST(Calendar, RejectsOutOfRangeFields) {
  // Each row breaks one rule. 1600 lies before the first file time, and 1900 is no leap year
  // because it is a century not divisible by 400.
  const SYSTEMTIME bad[] = {Utc(1600, 12, 31),     Utc(2023, 2, 29),      Utc(1900, 2, 29), Utc(2024, 13, 1),
                            Utc(2024, 4, 31),      Utc(2024, 1, 0),       Utc(2024, 1, 1, 24),
                            Utc(2024, 1, 1, 0, 60), Utc(2024, 1, 1, 0, 0, 60), Utc(2024, 1, 1, 0, 0, 0, 1000)};
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    // Clears the code left by the previous row, which would otherwise let this one pass.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // The smallest value with the top bit set, negative when read as a signed 64-bit number.
  const FILETIME tooLate = ToFileTime(0x8000000000000000ull);
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}

class TimeZone : public ::testing::Test {
 protected:
  // The zone setting outlives a test, and a destructor runs even when an ASSERT ends the body
  // early.
  ~TimeZone() override { zel::clock::UseHostTimeZone(); }
};

TEST_F(TimeZone, BiasShiftsLocalTimeBothWays) {
  // The bias is what is added to local time to get UTC, so -90 puts local time 90 minutes ahead.
  zel::clock::SetTimeZoneBias(-90);  // UTC+1:30
  FILETIME utc = ToFileTime(116444736000000000ull), local, back;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(FileTimeValue(local) - FileTimeValue(utc), 90 * zel::kernel::kFileTimeUnitsPerMinute);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(FileTimeValue(back), FileTimeValue(utc));
  EXPECT_EQ(zel::clock::TimeZoneBiasAt(utc), -90);
}

TEST_F(TimeZone, LocalTimeUsesTheSettingOnTheManualClock) {
  zel::clock::SetTimeZoneBias(300);  // UTC-5
  // 03:15 less 300 minutes is 22:15 on the day before, which rolls back the day, the month and the
  // year.
  ScopedManualClock clock(Utc(2024, 1, 1, 3, 15, 0));
  SYSTEMTIME local;
  GetLocalTime(&local);
  EXPECT_EQ(local.wYear, 2023);
  EXPECT_EQ(local.wMonth, 12);
  EXPECT_EQ(local.wDay, 31);
  EXPECT_EQ(local.wHour, 22);
  EXPECT_EQ(local.wMinute, 15);
}

TEST(FileTimeOrder, ComparesAsSixtyFourBitValues) {
  // The low half of a is larger and its high half smaller, so comparing the low halves first would
  // give the wrong order.
  const FILETIME a = ToFileTime(0x00000001FFFFFFFFull), b = ToFileTime(0x0000000200000000ull);
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

}  // namespace
