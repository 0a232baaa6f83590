// CCPUUsage: the idle figure from the system times, the repeat until the wait time has
// passed (on the manual clock), and the figures read from the general settings.
#include "core/trace_cpu_usage.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "platform/registry/test_registry.h"
#include "platform/system/system_times.h"
#include "trace_test_support.h"

using zel::system::SystemTimes;

namespace {

// Answers the given readings in turn (the last one again and again) and counts the calls.
class ScriptedTimes {
 public:
  // Installs itself as the source of system times for the whole process. The lambda holds this, so
  // the object must outlive every measurement and cannot be copied. With fail set, a call is
  // counted and then refused before the readings are touched, so the list may be empty.
  explicit ScriptedTimes(std::vector<SystemTimes> readings, bool fail = false)
      : m_readings(std::move(readings)), m_fail(fail) {
    zel::system::SetSystemTimesSource([this](SystemTimes& t, DWORD& error) {
      std::lock_guard<std::mutex> g(m_lock);
      ++m_calls;
      if (m_fail) {
        error = ERROR_CANTREAD;
        return false;
      }
      // The index stops at the last reading: with a single reading every call gets element 0 and
      // all differences are zero. Without fail the list needs at least one reading, since size() -
      // 1 would wrap on an empty one.
      t = m_readings[std::min(m_next, m_readings.size() - 1)];
      ++m_next;
      return true;
    });
  }
  // Takes the lambda out of use before the object it points to is gone.
  ~ScriptedTimes() { zel::system::SetSystemTimesSource(nullptr); }
  ScriptedTimes(const ScriptedTimes&) = delete;
  ScriptedTimes& operator=(const ScriptedTimes&) = delete;
  size_t Calls() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
  }

 private:
  std::mutex m_lock;
  std::vector<SystemTimes> m_readings;
  bool m_fail;
  size_t m_next = 0;
  size_t m_calls = 0;
};

// Readings that grow by the given busy percentages, one interval of 1000 units each.
std::vector<SystemTimes> Intervals(SystemTimes start, const std::vector<int>& busyPercents) {
  // The start is the base reading, so n percentages give n + 1 readings.
  std::vector<SystemTimes> r{start};
  for (int busy : busyPercents) {
    SystemTimes t = r.back();
    // One percent is 10 of the 1000 units. At 50 percent busy, idle grows by 500 and kernel by
    // 1000, which leaves 500 of 1000 as busy.
    t.idle += static_cast<ULONGLONG>(1000 - busy * 10);
    t.kernel += 1000;  // the kernel time includes the idle time
    r.push_back(t);
  }
  return r;
}

// One row of the table. The label becomes part of the test name, so it may hold only letters,
// digits and underscores, and expectedSamples must have five entries because the test reads that
// many.
struct UsageCase {
  const char* label;
  std::vector<SystemTimes> readings;
  DWORD threshold;
  std::vector<DWORD> expectedSamples;
  DWORD expectedUsage;
  bool expectedIdle;
};

class CpuUsageCheck : public ::testing::TestWithParam<UsageCase> {
 protected:
  // Waits move this clock forward instead of sleeping, so the tests can demand exact times.
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_P(CpuUsageCheck, AveragesFiveSamplesOnePollIntervalApart) {
  const UsageCase& c = GetParam();
  ScriptedTimes times(c.readings);
  CCPUUsage cpu;
  cpu.m_dwCPUThresholdValue = c.threshold;
  cpu.m_dwCPUPollValue = 500;
  const ULONGLONG start = GetTickCount64();
  // A value that no case expects, so an output left unwritten would show.
  DWORD usage = 99;
  EXPECT_EQ(cpu.CheckIfItCanBeStarted(usage), c.expectedIdle);
  EXPECT_EQ(usage, c.expectedUsage);
  EXPECT_EQ(times.Calls(), 6u);  // a base reading and five samples
  // Six readings have five gaps between them, each one poll interval of 500 ms.
  EXPECT_EQ(GetTickCount64() - start, 5u * 500u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(cpu.m_dwSamples[i], c.expectedSamples[i]) << i;
  // A check fills the first five slots only, and the average is taken over those five: 250 / 5 =
  // 50, where dividing by all ten would give 25.
  for (size_t i = 5; i < 10; ++i) EXPECT_EQ(cpu.m_dwSamples[i], 0u) << i;
}

// The order is idle, kernel, user. Measured from zero this would be (1050 - 900) / 1050, about 14
// percent busy, which is how a first sample without a base reading would give itself away.
const SystemTimes kSinceBoot{900'000'000, 1'000'000'000, 50'000'000};

// Usage equal to the threshold still counts as idle: 50 against 50 passes, and so does the mixed
// row with (0 + 100 + 0 + 100 + 0) / 5 = 40 against 40. In the quiet row the one reading repeats,
// so no time passes between samples and the result must be 0 rather than a division by zero. The
// row with user time has 500 units of kernel time, all idle, and 500 of user time, hence 50
// percent. Counters that run backwards must give 0, not a huge unsigned difference.
INSTANTIATE_TEST_SUITE_P(
    Table, CpuUsageCheck,
    ::testing::Values(
        UsageCase{"quiet", std::vector<SystemTimes>{kSinceBoot}, 10, {0, 0, 0, 0, 0}, 0, true},
        UsageCase{"half_busy", Intervals(kSinceBoot, {50, 50, 50, 50, 50}), 30, {50, 50, 50, 50, 50}, 50, false},
        UsageCase{"at_the_threshold", Intervals(kSinceBoot, {50, 50, 50, 50, 50}), 50, {50, 50, 50, 50, 50}, 50, true},
        UsageCase{"mixed", Intervals(kSinceBoot, {0, 100, 0, 100, 0}), 40, {0, 100, 0, 100, 0}, 40, true},
        // The first sample covers one interval, not the mostly idle time since the start.
        UsageCase{"busy_after_an_idle_boot",
                  Intervals(kSinceBoot, {100, 100, 100, 100, 100}),
                  30,
                  {100, 100, 100, 100, 100},
                  100,
                  false},
        UsageCase{"user_time_counts_as_busy",
                  {{0, 0, 0},
                   {500, 500, 500},
                   {1000, 1000, 1000},
                   {1500, 1500, 1500},
                   {2000, 2000, 2000},
                   {2500, 2500, 2500}},
                  30,
                  {50, 50, 50, 50, 50},
                  50,
                  false},
        UsageCase{"counters_going_back", {{1000, 2000, 1000}, {10, 20, 10}}, 10, {0, 0, 0, 0, 0}, 0, true}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.label); });

class CpuUsageWait : public ::testing::Test {
 protected:
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(CpuUsageWait, DefaultsAreTheConstructorsUntilACheckReplacesThem) {
  CCPUUsage cpu;
  EXPECT_EQ(cpu.m_dwWaitTimeInSecs, 120u);
  EXPECT_EQ(cpu.m_dwCPUThresholdValue, 10u);
  EXPECT_EQ(cpu.m_dwCPUPollValue, 500u);
  ScriptedTimes times({kSinceBoot});
  DWORD usage = 0;
  // The arguments are wait time in seconds, threshold and poll interval. They are stored in the
  // members and stay there after the call.
  cpu.CheckForStartBasedOnCPUUsage(7, 20, 250, usage);
  EXPECT_EQ(cpu.m_dwWaitTimeInSecs, 7u);
  EXPECT_EQ(cpu.m_dwCPUThresholdValue, 20u);
  EXPECT_EQ(cpu.m_dwCPUPollValue, 250u);
}

TEST_F(CpuUsageWait, WaitTimeZeroAnswersFalseAtOnceWithoutMeasuring) {
  ScriptedTimes times({kSinceBoot});
  CCPUUsage cpu;
  DWORD usage = 77;
  // The usage is still set to 0, although nothing is measured.
  EXPECT_FALSE(cpu.CheckForStartBasedOnCPUUsage(0, 30, 500, usage));
  EXPECT_EQ(usage, 0u);
  EXPECT_EQ(times.Calls(), 0u);
}

TEST_F(CpuUsageWait, IdleMachineStartsAfterTheFirstCheck) {
  ScriptedTimes times({kSinceBoot});
  CCPUUsage cpu;
  const ULONGLONG start = GetTickCount64();
  DWORD usage = 77;
  // The 60 seconds are an upper limit: the first check that finds the machine idle ends the wait,
  // here after 5 x 500 ms.
  EXPECT_TRUE(cpu.CheckForStartBasedOnCPUUsage(60, 30, 500, usage));
  EXPECT_EQ(usage, 0u);
  EXPECT_EQ(times.Calls(), 6u);
  EXPECT_EQ(GetTickCount64() - start, 2500u);
}

TEST_F(CpuUsageWait, BusyMachineIsCheckedUntilTheWaitTimeHasPassed) {
  // Forty busy intervals are more than the 12 readings of this test use up. If the list ran out,
  // the repeated last reading would look like an idle machine.
  std::vector<int> busy(40, 100);
  ScriptedTimes times(Intervals(kSinceBoot, busy));
  CCPUUsage cpu;
  const ULONGLONG start = GetTickCount64();
  DWORD usage = 0;
  // Each check takes 2.5 s: after the first 2 whole seconds have passed, after the second 5.
  EXPECT_FALSE(cpu.CheckForStartBasedOnCPUUsage(3, 30, 500, usage));
  EXPECT_EQ(usage, 100u);
  // Each check takes a base reading of its own, so two checks make 2 x 6 calls.
  EXPECT_EQ(times.Calls(), 12u);
  EXPECT_EQ(GetTickCount64() - start, 5000u);
}

TEST_F(CpuUsageWait, UnreadableTimesEndTheWaitAtOnce) {
  // The very first reading fails, so the clock has not moved, and the remaining wait time is not
  // used for another attempt.
  ScriptedTimes times({}, true);
  CCPUUsage cpu;
  const ULONGLONG start = GetTickCount64();
  DWORD usage = 5;
  EXPECT_FALSE(cpu.CheckForStartBasedOnCPUUsage(60, 30, 500, usage));
  EXPECT_EQ(usage, 0u);
  EXPECT_EQ(times.Calls(), 1u);
  EXPECT_EQ(GetTickCount64(), start);
}

TEST_F(CpuUsageWait, SignalledStopEventEndsTheChecks) {
  ScriptedTimes times({kSinceBoot});
  // Manual reset and signalled from the start, so every wait on it returns at once. The check
  // takes its base reading, meets the event in the first pause and gives up with the clock
  // unmoved.
  HANDLE hStop = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(hStop, nullptr);
  CCPUUsage cpu(hStop);
  const ULONGLONG start = GetTickCount64();
  DWORD usage = 0;
  EXPECT_FALSE(cpu.CheckForStartBasedOnCPUUsage(60, 30, 500, usage));
  EXPECT_EQ(times.Calls(), 1u);
  EXPECT_EQ(GetTickCount64(), start);
  CloseHandle(hStop);
}

// The key flag is separate from the user values so that a row can have a user key with nothing in
// it.
struct CfgCase {
  const char* label;
  bool userKey;
  std::vector<std::pair<std::u16string, DWORD>> userValues;
  std::vector<std::pair<std::u16string, DWORD>> machineValues;
  bool initValues;
  DWORD expectWait, expectThreshold, expectPoll;
  bool expectResult;
};

class CpuUsageSettings : public ::testing::TestWithParam<CfgCase> {
 protected:
  zel::registry::ScopedTestRegistry m_reg;
};

TEST_P(CpuUsageSettings, ComeFromTheGeneralSettingsOfTheUserElseOfTheMachine) {
  const CfgCase& c = GetParam();
  constexpr char16_t kGeneral[] = u"Software\\Veltrix\\BTConfig\\General";
  if (c.userKey) trace_test::CreateKey(HKEY_CURRENT_USER, kGeneral);
  for (const auto& [name, value] : c.userValues) trace_test::SetDword(HKEY_CURRENT_USER, kGeneral, name, value);
  for (const auto& [name, value] : c.machineValues) trace_test::SetDword(HKEY_LOCAL_MACHINE, kGeneral, name, value);
  // No row expects 1, so each output is seen to be written, also when the result is false.
  DWORD wait = 1, threshold = 1, poll = 1;
  EXPECT_EQ(CCPUUsage::ReadCfgValues(c.initValues, wait, threshold, poll), c.expectResult);
  EXPECT_EQ(wait, c.expectWait);
  EXPECT_EQ(threshold, c.expectThreshold);
  EXPECT_EQ(poll, c.expectPoll);
}

// The init flag selects other value names and other defaults: 25 seconds and 1000 ms instead of 60
// and 500, with a default threshold of 30 in both. A value missing under an existing user key
// falls back to the default, so the poll interval is 500 there and not the machine's 250. A wait
// time or threshold of 0 makes the call return false, but the values are still handed out as read.
INSTANTIATE_TEST_SUITE_P(
    Table, CpuUsageSettings,
    ::testing::Values(
        CfgCase{"no_settings", false, {}, {}, false, 60, 30, 500, true},
        CfgCase{"no_settings_init", false, {}, {}, true, 25, 30, 1000, true},
        CfgCase{"user",
                true,
                {{u"NonMainCPUChkTimeOut", 10}, {u"NonMainCPUPollValue", 200}, {u"CPUThresholdValue", 15}},
                {},
                false,
                10,
                15,
                200,
                true},
        CfgCase{"user_init", true, {{u"InitCPUChkTimeOut", 5}, {u"InitCPUPollValue", 50}}, {}, true, 5, 30, 50, true},
        CfgCase{"machine_without_user_key", false, {}, {{u"NonMainCPUPollValue", 250}}, false, 60, 30, 250, true},
        // An existing user key is the one read, even without the values.
        CfgCase{"user_key_wins", true, {}, {{u"NonMainCPUPollValue", 250}}, false, 60, 30, 500, true},
        CfgCase{"zero_threshold_fails", true, {{u"CPUThresholdValue", 0}}, {}, false, 60, 0, 500, false},
        CfgCase{"zero_wait_fails", true, {{u"NonMainCPUChkTimeOut", 0}}, {}, false, 0, 30, 500, false}),
    [](const ::testing::TestParamInfo<CfgCase>& info) { return std::string(info.param.label); });

}  // namespace
