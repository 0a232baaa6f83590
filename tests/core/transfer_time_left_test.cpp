// The shared time-left estimate: its texts at the edges of seconds and minutes and of the
// kilobyte rate, and samples that add up to no time or no bytes, which give no estimate.
#include "core/transfer_time_left.h"

#include <gtest/gtest.h>

#include "platform/kernel/clock.h"

namespace {

TEST(TransferTimeLeft, SecondsInStepsOfFiveMinutesFrom120AndKilobytesFrom1000) {
  struct Case {
    DWORD dwSeconds, dwRate;
    const char16_t* text;
  } cases[] = {
      {0, 500, u"About 1 seconds remaining (500 bytes/sec)"},
      {5, 500, u"About 5 seconds remaining (500 bytes/sec)"},
      {6, 500, u"About 10 seconds remaining (500 bytes/sec)"},
      {7, 999, u"About 10 seconds remaining (999 bytes/sec)"},
      {119, 1000, u"About 120 seconds remaining (1.0 KB/sec)"},
      {120, 1000, u"About 2 minutes remaining (1.0 KB/sec)"},
      {121, 999, u"About 3 minutes remaining (999 bytes/sec)"},
      {3600, 2500, u"About 60 minutes remaining (2.5 KB/sec)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TransferTimeLeftText(c.dwSeconds, c.dwRate), std::u16string(c.text)) << c.dwSeconds;
}

// A record whose ring is full and whose last estimate is long past, so the next update
// estimates from what the ring holds.
TransferRateRecord FullRing(DWORD dwMilliseconds, DWORD dwBytes) {
  TransferRateRecord rate;
  rate.dFilesLeftRecorded = 1;
  rate.dwSampleCount = TransferRateRecord::kSamples;
  for (auto& s : rate.samples) s = {dwMilliseconds, dwBytes};
  rate.dwLastTick = GetTickCount();
  rate.dwLastUpdateTick = rate.dwLastTick - 5000;
  rate.dwLastBytes = 500;
  return rate;
}

TEST(TransferTimeLeft, SamplesOfNoTimeOrNoBytesGiveNoEstimate) {
  zel::clock::ScopedManualClock clock;
  TransferRateRecord still = FullRing(100, 0);
  EXPECT_EQ(SampleTransferRate(still, 1, 1, {1000, 0, 500, 1000}), u"");
  TransferRateRecord instant = FullRing(0, 100);
  EXPECT_EQ(SampleTransferRate(instant, 1, 1, {1000, 0, 600, 1000}), u"") << "no division by zero ms";
  TransferRateRecord moving = FullRing(100, 100);
  clock.Advance(100);
  EXPECT_EQ(SampleTransferRate(moving, 1, 1, {10000, 0, 600, 10000}), u"About 10 seconds remaining (1.0 KB/sec)");
}

}  // namespace
