// GetSystemTimes: parsing the aggregate /proc/stat line into 100 ns times, the replaceable
// source, and argument checks.
#include "platform/system/system_times.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"

namespace {

using zel::system::SystemTimes;

// Covers GetSystemTimes in two layers: a table of ParseCase rows for the /proc/stat line parser,
// and direct calls that read the host or a replaced source. The parser turns ticks into 100 ns
// units and either fills all three times or refuses the line. The source is global, so the test
// that replaces it must also put the default back.
struct ParseCase {
  const char* label;
  std::string line;
  ULONGLONG ticksPerSecond;
  std::optional<SystemTimes> expected;  // nullopt: refused
};

class ProcStatLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ProcStatLine, ParsesIdleKernelAndUserTimes) {
  const ParseCase& c = GetParam();
  // The times start with known values, so a refused line can be shown to leave the output alone.
  SystemTimes times{1, 2, 3};
  const bool ok = zel::system::ParseProcStatCpuLine(c.line, c.ticksPerSecond, times);
  ASSERT_EQ(ok, c.expected.has_value());
  if (!ok) {
    EXPECT_EQ(times.idle, 1u);  // untouched
    return;
  }
  // In full_line, idle is 400 + 5 iowait = 405 ticks. Kernel is 30 + 6 + 7 plus those 405, and
  // user is 10 + 2 nice. Steal, the 8, is counted nowhere. Each sum is then multiplied by 100000.
  EXPECT_EQ(times.idle, c.expected->idle);
  EXPECT_EQ(times.kernel, c.expected->kernel);
  EXPECT_EQ(times.user, c.expected->user);
}

// One tick at 100 ticks per second is 100000 units of 100 ns.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcStatLine,
    ::testing::Values(
        // user nice system idle iowait irq softirq steal guest guest_nice
        ParseCase{"full_line", "cpu  10 2 30 400 5 6 7 8 0 0\n", 100,
                  SystemTimes{405 * 100000ull, (30 + 6 + 7 + 405) * 100000ull, 12 * 100000ull}},
        ParseCase{"old_kernel_four_fields", "cpu 1 0 2 3", 100, SystemTimes{300000, 500000, 100000}},
        ParseCase{"other_tick_rate", "cpu  1 0 0 1 0 0 0", 1000, SystemTimes{10000, 10000, 10000}},
        ParseCase{"per_cpu_line", "cpu0 1 2 3 4 5 6 7", 100, std::nullopt},
        ParseCase{"too_few_fields", "cpu  1 2 3", 100, std::nullopt},
        ParseCase{"not_a_number", "cpu  1 2 x 4 5 6 7", 100, std::nullopt},
        ParseCase{"negative", "cpu  1 2 -3 4 5 6 7", 100, std::nullopt},
        ParseCase{"overflow", "cpu  1 2 3 18446744073709551615 5 6 7", 100, std::nullopt},
        ParseCase{"zero_tick_rate", "cpu  1 2 3 4", 0, std::nullopt}, ParseCase{"empty", "", 100, std::nullopt}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
ULONGLONG Value(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

TEST(GetSystemTimes, ReadsTheHostAndKernelTimeIncludesIdleTime) {
  FILETIME idle{}, kernel{}, user{};
  ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
  // Kernel time contains idle time, so callers subtract idle from it to get busy time, and it can
  // never be the smaller.
  EXPECT_GE(Value(kernel), Value(idle));
  EXPECT_GT(Value(kernel) + Value(user), 0u);
}

TEST(GetSystemTimes, AnswersWhatASourceGivesAndItsError) {
  zel::system::SetSystemTimesSource([](SystemTimes& t, DWORD&) {
    // Two values need more than 32 bits, so losing the high half of a FILETIME would show.
    t = {0x100000001ull, 0x200000002ull, 3};
    return true;
  });
  FILETIME idle{}, kernel{}, user{};
  ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
  EXPECT_EQ(Value(idle), 0x100000001ull);
  EXPECT_EQ(Value(kernel), 0x200000002ull);
  EXPECT_EQ(Value(user), 3u);

  zel::system::SetSystemTimesSource([](SystemTimes&, DWORD& error) {
    error = ERROR_CANTREAD;
    return false;
  });
  // The error chosen by the source must reach the caller through GetLastError.
  EXPECT_FALSE(GetSystemTimes(&idle, &kernel, &user));
  EXPECT_EQ(GetLastError(), ERROR_CANTREAD);
  // Null brings back the default source; without this, later tests in the process would keep
  // getting the failing one.
  zel::system::SetSystemTimesSource(nullptr);
  EXPECT_TRUE(GetSystemTimes(&idle, &kernel, &user));
}

TEST(GetSystemTimes, NullArgumentIsInvalid) {
  FILETIME a{}, b{};
  // The null is moved through all three positions, since no output is optional.
  EXPECT_FALSE(GetSystemTimes(nullptr, &a, &b));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetSystemTimes(&a, nullptr, &b));
  EXPECT_FALSE(GetSystemTimes(&a, &b, nullptr));
}

}  // namespace
