// The sync dialog's estimator on the manual clock: sample timings to the time-left texts
// (no text before ten samples and a second, steps of five seconds, whole minutes from 120,
// kilobytes from 1,000 bytes a second), a transfer standing still, the percentage with and
// without file sizes, and the byte counts.
#include "desktop/sync_progress_estimator.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "desktop/sync_byte_count.h"
#include "platform/kernel/clock.h"

namespace {

struct TimeLeftCase {
  const char* what;
  std::vector<DWORD> increments;  // ten samples' bytes
  DWORD dwIntervalMs;             // between updates
  DWORD dwRemaining;              // bytes left after the last sample
  const char16_t* text;
};

// One file of the whole size; a first update, then one per increment.
std::u16string TimeLeftAfter(const TimeLeftCase& c) {
  zel::clock::ScopedManualClock clock;
  constexpr DWORD kFirst = 100;
  const DWORD dwTotal = kFirst + std::accumulate(c.increments.begin(), c.increments.end(), 0u) + c.dwRemaining;
  CSyncProgressEstimator estimator;
  estimator.AddFile(dwTotal);
  DWORD dwPosition = kFirst;
  estimator.Step(dwPosition, dwTotal);
  for (DWORD increment : c.increments) {
    EXPECT_EQ(estimator.RemainingText(), u"") << c.what << ": no estimate before ten samples and a second";
    clock.Advance(c.dwIntervalMs);
    dwPosition += increment;
    estimator.Step(dwPosition, dwTotal);
  }
  return estimator.RemainingText();
}

TEST(SyncEstimator, TenSamplesAndASecondGiveTheTimeLeft) {
  const std::vector<DWORD> tens(10, 100);  // 1,000 bytes a second at 100 ms
  std::vector<DWORD> rate999(10, 100);
  rate999.back() = 99;
  const TimeLeftCase cases[] = {
      {"inside one second", tens, 90, 7000, u""},
      {"7 s shows as 10", tens, 100, 7000, u"About 10 seconds remaining (1.0 KB/sec)"},
      {"5 s stays 5", tens, 100, 5000, u"About 5 seconds remaining (1.0 KB/sec)"},
      {"under a second shows 1", tens, 100, 400, u"About 1 seconds remaining (1.0 KB/sec)"},
      {"119 s shows as 120 seconds", tens, 100, 119000, u"About 120 seconds remaining (1.0 KB/sec)"},
      {"120 s shows as 2 minutes", tens, 100, 120000, u"About 2 minutes remaining (1.0 KB/sec)"},
      {"999 bytes a second in bytes", rate999, 100, 9990, u"About 10 seconds remaining (999 bytes/sec)"},
      {"minutes in bytes a second", rate999, 100, 999000, u"About 17 minutes remaining (999 bytes/sec)"},
  };
  for (const TimeLeftCase& c : cases) EXPECT_EQ(TimeLeftAfter(c), std::u16string(c.text)) << c.what;
}

TEST(SyncEstimator, ATransferThatStandsStillGivesNoEstimate) {
  zel::clock::ScopedManualClock clock;
  CSyncProgressEstimator estimator;
  estimator.AddFile(100000);
  for (int i = 0; i <= 10; ++i) {
    estimator.Step(100, 100000);
    clock.Advance(100);
  }
  EXPECT_EQ(estimator.RemainingText(), u"") << "a rate of 0 bytes a second";
}

TEST(SyncEstimator, PercentageOfTheSizesOrOfTheFilesCounted) {
  struct Case {
    const char* what;
    std::vector<DWORD> sizes;  // empty: sizes not given
    int filesWithoutSizes;
    int filesDone;
    DWORD dwCurrent, dwTotal;
    int percent;
  } cases[] = {
      {"half of the second of two sizes", {100, 300}, 0, 1, 150, 300, 62},
      {"at least one percent", {100000}, 0, 0, 10, 100000, 1},
      {"a lying total stays at 100", {100}, 0, 0, 500, 100, 100},
      {"half of the third of four files", {}, 4, 2, 50, 100, 62},
      {"no total of the file reads as half", {}, 2, 0, 50, 0, 25},
      {"no files counted: the file itself", {}, 0, 0, 30, 100, 30},
  };
  for (const Case& c : cases) {
    CSyncProgressEstimator estimator;
    for (DWORD size : c.sizes) estimator.AddFile(size);
    for (int i = 0; i < c.filesWithoutSizes; ++i) estimator.AddFile(0);
    for (int i = 0; i < c.filesDone; ++i) EXPECT_TRUE(estimator.NextFile()) << c.what;
    EXPECT_EQ(estimator.Step(c.dwCurrent, c.dwTotal), c.percent) << c.what;
  }
  CSyncProgressEstimator empty;
  EXPECT_FALSE(empty.NextFile()) << "past the last file";
}

TEST(SyncEstimator, TheProgressTextCountsKilobytes) {
  CSyncProgressEstimator estimator;
  estimator.AddFile(2048);
  estimator.AddFile(1024000);
  ASSERT_TRUE(estimator.NextFile());
  estimator.Step(1025, 1024000);
  EXPECT_EQ(estimator.ProgressText(), u"4 KB of 1,002 KB transferred");
  CSyncProgressEstimator unsized;
  unsized.Step(1000, 0);
  EXPECT_EQ(unsized.ProgressText(), u"1 KB transferred");
}

TEST(SyncByteCount, ThousandsAndKilobytesRoundedUp) {
  EXPECT_EQ(FormatSyncByteCount(1000, FALSE), u"1,000 bytes");
  EXPECT_EQ(FormatSyncByteCount(999, FALSE), u"999 bytes");
  EXPECT_EQ(FormatSyncByteCount(1234567, FALSE), u"1,234,567 bytes");
  EXPECT_EQ(FormatSyncByteCount(1025, TRUE), u"2 KB");
  EXPECT_EQ(FormatSyncByteCount(0, TRUE), u"0 KB");
}

}  // namespace
