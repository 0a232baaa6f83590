// The time left of a transfer from the rate of its last ten progress samples, as the file
// browser's progress window and the sync progress dialog show it: "About 3 minutes remaining
// (1.0 KB/sec)".
#pragma once

#include <array>
#include <cstddef>

#include "platform/base/win_types.h"

inline constexpr UINT IDS_TIME_LEFT_SECONDS = 35012;
inline constexpr UINT IDS_TIME_LEFT_SECONDS_KB = 35013;
inline constexpr UINT IDS_TIME_LEFT_MINUTES = 35014;
inline constexpr UINT IDS_TIME_LEFT_MINUTES_KB = 35015;

// What the sampling remembers between updates.
struct TransferRateRecord {
  static constexpr size_t kSamples = 10;
  struct Sample {
    DWORD dwMilliseconds = 0;
    DWORD dwBytes = 0;
  };
  double dFilesLeftRecorded = 0;
  DWORD dwRunningBytes = 0;  // the totals of the files begun so far
  std::array<Sample, kSamples> samples{};
  DWORD dwSampleCount = 0;
  DWORD dwLastTick = 0;
  DWORD dwLastBytes = 0;
  DWORD dwLastUpdateTick = 0;
};

struct TransferBytes {
  DWORD dwJobTotal;      // of all files; 0 when their sizes are not known
  DWORD dwJobBytesDone;  // of the files finished
  DWORD dwDone;          // of the current file
  DWORD dwTotal;         // of the current file
};

// Minutes, (seconds + 59) / 60, from 120 seconds on; else seconds rounded up to a multiple of
// five from 6 on, at least 1. The rate in kilobytes per second from 1,000 bytes per second on.
WString TransferTimeLeftText(DWORD dwSeconds, DWORD dwRate);

// One progress update: a new file (fewer files left than last time) starts sampling again;
// otherwise the bytes moved since the last update become a sample. At most once a second,
// once ten samples are in, answers the time-left text; empty otherwise, and when the samples
// took no time or the rate is below one byte per second.
WString SampleTransferRate(TransferRateRecord& rate, double dFileCount, double dFilesLeft, const TransferBytes& b);
