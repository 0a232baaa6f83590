// The registry monitor: it waits for an idle machine (on the manual clock), then keeps the
// bridge switch in step with "LoggingEnabled", and stops on request or on its own.
#include "core/trace_registry_monitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/system/system_times.h"
#include "trace_test_support.h"

using namespace trace_test;
using zel::system::SystemTimes;

namespace {

// The idle-wait settings are read from this key of the current user. The switch itself comes from
// the machine's debug key.
constexpr char16_t kGeneral[] = u"Software\\Veltrix\\BTConfig\\General";

// Runs the real monitor thread against a simulated clock and simulated CPU times. The clock member
// outlives TearDown, so the monitor is stopped before its clock goes away.
class Monitor : public TraceFixture {
 protected:
  void SetUp() override {
    TraceFixture::SetUp();
    UseSystemTimes(/*busy=*/false);
  }
  void TearDown() override {
    // Comes first: the monitor thread must have ended before the time source is removed and the
    // trace state it works on is reset.
    StopWppTracing();
    zel::system::SetSystemTimesSource(nullptr);
    TraceFixture::TearDown();
  }
  // Idle: the times never move. Busy: every reading adds one fully busy interval.
  static void UseSystemTimes(bool busy) {
    // Shared ownership keeps the reading alive after this function returns, and copies of the
    // callback go on counting from the same totals.
    auto reading = std::make_shared<SystemTimes>();
    zel::system::SetSystemTimesSource([busy, reading](SystemTimes& t, DWORD&) {
      // No other field grows, so the whole interval between two readings counts as busy.
      if (busy) reading->kernel += 1000;
      t = *reading;
      return true;
    });
  }
  // The switch is changed on the monitor's thread, so tests poll for the value instead of reading
  // it once.
  static bool EnabledBecomes(DWORD value) {
    return WaitUntil([value] { return g_dwWppTracingEnabled.load() == value; });
  }
  static bool MonitorEnds() {
    return WaitUntil([] { return !zel::core::IsWppTracingMonitorRunning(); });
  }

  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(Monitor, FollowsLoggingEnabledChangesUntilStopped) {
  SetLoggingEnabled(0);
  MonitorWppTracingRegKey();
  EXPECT_TRUE(zel::core::IsWppTracingMonitorRunning());

  SetLoggingEnabled(1);
  // Each change is awaited before the next write. Otherwise the monitor could see just the last of
  // several values.
  ASSERT_TRUE(EnabledBecomes(1));
  EXPECT_NE(g_hZelWppEventTraceLib.load(), nullptr);
  EXPECT_EQ(LogEventTraceMsg(5, 0x1000000, "on"), TRUE);

  SetLoggingEnabled(0);
  ASSERT_TRUE(EnabledBecomes(0));
  EXPECT_EQ(LogEventTraceMsg(5, 0x1000000, "off"), FALSE);

  SetLoggingEnabled(2);
  ASSERT_TRUE(EnabledBecomes(2));
  // Value 2 loads nothing itself. It forwards here because the library loaded for value 1 was kept
  // while the switch was 0.
  EXPECT_EQ(LogEventTraceMsg(5, 0x1000000, "two"), TRUE);
  EXPECT_EQ(ForwardedTexts(), (std::vector<std::string>{"on", "two"}));

  StopMonitoringWppTracingRegKey();
  // Checked without waiting: the stop call returns after the monitor has ended.
  EXPECT_FALSE(zel::core::IsWppTracingMonitorRunning());
  SetLoggingEnabled(0);  // no longer followed
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 2u);
}

TEST_F(Monitor, AValueSetBeforeTheMonitorStartsIsTakenAtOnce) {
  SetLoggingEnabled(1);
  MonitorWppTracingRegKey();
  ASSERT_TRUE(EnabledBecomes(1));
  EXPECT_NE(g_hZelWppEventTraceLib.load(), nullptr);
}

TEST_F(Monitor, StartsOnlyOnce) {
  SetLoggingEnabled(0);
  MonitorWppTracingRegKey();
  MonitorWppTracingRegKey();
  SetLoggingEnabled(1);
  ASSERT_TRUE(EnabledBecomes(1));
  // One stop has to be enough after two starts.
  StopWppTracing();
  EXPECT_FALSE(zel::core::IsWppTracingMonitorRunning());
}

TEST_F(Monitor, WaitsForAnIdleMachineUpToItsWaitTime) {
  UseSystemTimes(/*busy=*/true);
  // After the first check 2 whole seconds have passed, less than 4. After the second it is 5, so
  // the wait gives up and the monitor goes on although the machine is still busy.
  SetDword(HKEY_CURRENT_USER, kGeneral, u"NonMainCPUChkTimeOut", 4);
  SetLoggingEnabled(1);
  const ULONGLONG start = GetTickCount64();
  MonitorWppTracingRegKey();
  ASSERT_TRUE(EnabledBecomes(1));
  // Checks of 2.5 s each until 4 whole seconds have passed: two of them.
  EXPECT_GE(GetTickCount64() - start, 5000u);
}

TEST_F(Monitor, UnusableIdleSettingsFallBackToTheDefaultWait) {
  UseSystemTimes(/*busy=*/true);
  SetDword(HKEY_CURRENT_USER, kGeneral, u"NonMainCPUChkTimeOut", 0);  // invalid: all three defaults
  SetDword(HKEY_CURRENT_USER, kGeneral, u"NonMainCPUPollValue", 10);
  SetLoggingEnabled(1);
  // Taken before the monitor starts, so the difference covers the whole idle wait on the manual
  // clock.
  const ULONGLONG start = GetTickCount64();
  MonitorWppTracingRegKey();
  ASSERT_TRUE(EnabledBecomes(1));
  EXPECT_GE(GetTickCount64() - start, 60000u);
}

TEST_F(Monitor, StopDuringTheIdleWaitEndsTheMonitorWithoutTouchingTheSwitch) {
  UseSystemTimes(/*busy=*/true);
  SetLoggingEnabled(1);
  // Must precede the start. With a clock that stands still, the stop request is the one thing that
  // can end the wait.
  zel::clock::UseManualClock(zel::clock::AutoAdvance::No);  // the idle wait never ends by itself
  MonitorWppTracingRegKey();
  StopMonitoringWppTracingRegKey();
  EXPECT_FALSE(zel::core::IsWppTracingMonitorRunning());
  // LoggingEnabled is 1, yet the switch is still 0 and no library is loaded, because the registry
  // is applied after the idle wait.
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 0u);
  EXPECT_EQ(g_hZelWppEventTraceLib.load(), nullptr);
}

TEST_F(Monitor, EndsWhenTheMachineDebugKeyIsMissingAndCanBeStartedAgain) {
  // The private registry is empty here, so there is no machine debug key to watch and the monitor
  // ends by itself.
  MonitorWppTracingRegKey();
  ASSERT_TRUE(MonitorEnds());
  // This also creates the missing key. The second start must work, so the first run may leave no
  // "already started" mark behind.
  SetLoggingEnabled(1);
  MonitorWppTracingRegKey();
  ASSERT_TRUE(EnabledBecomes(1));
  EXPECT_TRUE(zel::core::IsWppTracingMonitorRunning());
}

TEST_F(Monitor, EndsWhenTheLibraryCannotBeLoaded) {
  zel::package::UnregisterEventTraceLibrary();
  SetLoggingEnabled(1);
  MonitorWppTracingRegKey();
  // A failed load latches for the process, so there is nothing left to switch and the monitor ends
  // without a stop request.
  ASSERT_TRUE(MonitorEnds());
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 0u);
  EXPECT_TRUE(g_fWppTracingLibNotFound.load());
}

}  // namespace
