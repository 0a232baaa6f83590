// CSyncProgressEstimator: byte counts of a transfer of one or more files turned into a
// percentage, the text of bytes done against the total, and the time left from the rate of
// the last ten samples.
#pragma once

#include <vector>

#include "core/transfer_time_left.h"
#include "platform/base/win_types.h"

inline constexpr UINT IDS_SYNC_PROGRESS_COUNT = 32809;     // "%s transferred"
inline constexpr UINT IDS_SYNC_PROGRESS_OF_TOTAL = 32818;  // "%s of %s transferred"

class CSyncProgressEstimator {
 public:
  void Reset();
  // One more file of dwSize bytes to transfer: it joins the total and the files to go.
  void AddFile(DWORD dwSize);
  // The current file is done: its size joins the done bytes. False past the last file.
  bool NextFile();
  // One update of the current file: the percentage of the whole transfer (kept).
  int Step(DWORD dwCurrent, DWORD dwTotal);

  const WString& RemainingText() const { return m_strRemaining; }  // empty until estimated
  const WString& ProgressText() const { return m_strProgress; }
  int Percent() const { return m_nPercent; }

 private:
  std::vector<DWORD> m_sizes;
  size_t m_nCurrentFile = 0;
  WString m_strRemaining;
  WString m_strProgress;
  DWORD m_dwTotalBytes = 0;  // of all files; 0: sizes not given
  DWORD m_dwDoneBytes = 0;   // of the finished files
  int m_nPercent = 0;
  double m_dNumFiles = 0;
  double m_dRemainFiles = 0;
  TransferRateRecord m_rate;
};
