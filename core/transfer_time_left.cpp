// The ten-sample rate and the time-left text of a transfer.
#include "core/transfer_time_left.h"

#include <algorithm>
#include <utility>

#include "core/res_string.h"
#include "platform/kernel/clock.h"
#include "platform/text/format.h"

namespace {

// The estimate from the samples: empty when the rate is below one byte per second.
WString EstimateTimeLeft(const TransferRateRecord& rate, double dFileCount, double dFilesLeft, const TransferBytes& b) {
  double dBytes = 0, dMilliseconds = 0;
  for (const auto& s : rate.samples) {
    dBytes += s.dwBytes;
    dMilliseconds += s.dwMilliseconds;
  }
  const DWORD dwRate = dMilliseconds > 0 ? static_cast<DWORD>(dBytes / dMilliseconds * 1000 + 0.5) : 0;
  if (dwRate < 1) return WString();
  double dRemaining;
  if (b.dwJobTotal != 0) {
    dRemaining = static_cast<double>(b.dwJobTotal) - b.dwJobBytesDone - b.dwDone;
  } else {
    const double dFilesBefore = dFileCount - dFilesLeft + 1;
    if (dFilesBefore <= 0) return WString();
    dRemaining = rate.dwRunningBytes / dFilesBefore * (dFilesLeft - 1) + (static_cast<double>(b.dwTotal) - b.dwDone);
  }
  return TransferTimeLeftText(static_cast<DWORD>(std::max(0.0, dRemaining) / dwRate + 0.5), dwRate);
}

}  // namespace

WString TransferTimeLeftText(DWORD dwSeconds, DWORD dwRate) {
  const bool fKilo = dwRate >= 1000;
  DWORD dwNumber;
  UINT nId;
  if (dwSeconds >= 120) {
    dwNumber = (dwSeconds + 59) / 60;
    nId = fKilo ? IDS_TIME_LEFT_MINUTES_KB : IDS_TIME_LEFT_MINUTES;
  } else {
    dwNumber = dwSeconds >= 6 ? (dwSeconds + 4) / 5 * 5 : std::max<DWORD>(dwSeconds, 1);
    nId = fKilo ? IDS_TIME_LEFT_SECONDS_KB : IDS_TIME_LEFT_SECONDS;
  }
  static constexpr const WCHAR* kDefaults[] = {
      u"About %d seconds remaining (%d bytes/sec)", u"About %d seconds remaining (%.1f KB/sec)",
      u"About %d minutes remaining (%d bytes/sec)", u"About %d minutes remaining (%.1f KB/sec)"};
  const WString format = LoadResourceString(nId, kDefaults[nId - IDS_TIME_LEFT_SECONDS]);
  return fKilo ? zel::text::FormatW(format.c_str(), static_cast<int>(dwNumber), dwRate / 1000.0)
               : zel::text::FormatW(format.c_str(), static_cast<int>(dwNumber), static_cast<int>(dwRate));
}

WString SampleTransferRate(TransferRateRecord& rate, double dFileCount, double dFilesLeft, const TransferBytes& b) {
  const DWORD dwNow = GetTickCount();
  WString text;
  const bool fNewFile = rate.dFilesLeftRecorded != dFilesLeft;
  if (fNewFile) {
    // A new file: its bytes join the running total and sampling starts again.
    rate.dFilesLeftRecorded = dFilesLeft;
    rate.dwRunningBytes += b.dwTotal;
    rate.dwSampleCount = 0;
    rate.dwLastUpdateTick = dwNow;
  }
  const DWORD dwBytesNow =
      b.dwJobTotal != 0 ? b.dwJobBytesDone + b.dwDone : rate.dwRunningBytes - b.dwTotal + b.dwDone;
  if (!fNewFile) {
    if (rate.dwSampleCount == TransferRateRecord::kSamples) {
      std::move(rate.samples.begin() + 1, rate.samples.end(), rate.samples.begin());
      --rate.dwSampleCount;
    }
    rate.samples[rate.dwSampleCount++] = {dwNow - rate.dwLastTick,
                                          dwBytesNow >= rate.dwLastBytes ? dwBytesNow - rate.dwLastBytes : 0};
    if (dwNow - rate.dwLastUpdateTick >= 1000 && rate.dwSampleCount == TransferRateRecord::kSamples) {
      rate.dwLastUpdateTick = dwNow;
      text = EstimateTimeLeft(rate, dFileCount, dFilesLeft, b);
    }
  }
  rate.dwLastTick = dwNow;
  rate.dwLastBytes = dwBytesNow;
  return text;
}
