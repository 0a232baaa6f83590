// The sync dialog's estimator step: progress text, time left through the shared ten-sample
// rate, and the percentage of all files or of the files counted.
#include "desktop/sync_progress_estimator.h"

#include <algorithm>

#include "core/res_string.h"
#include "desktop/sync_byte_count.h"
#include "desktop/sync_dlg_trace.h"
#include "platform/text/format.h"

void CSyncProgressEstimator::Reset() { *this = CSyncProgressEstimator(); }

void CSyncProgressEstimator::AddFile(DWORD dwSize) {
  m_sizes.push_back(dwSize);
  m_dwTotalBytes += dwSize;
  m_dNumFiles += 1;
  m_dRemainFiles += 1;
}

bool CSyncProgressEstimator::NextFile() {
  if (m_nCurrentFile >= m_sizes.size()) return false;
  m_dwDoneBytes += m_sizes[m_nCurrentFile++];
  m_dRemainFiles = std::max(0.0, m_dRemainFiles - 1);
  return true;
}

int CSyncProgressEstimator::Step(DWORD dwCurrent, DWORD dwTotal) {
  SyncDlgTrace("SENDTO:  Progress lCurrent %d lTotal %d", static_cast<int>(dwCurrent), static_cast<int>(dwTotal));
  const bool fSizesKnown = m_dwTotalBytes != 0;
  if (fSizesKnown || dwTotal != 0) {
    const ULONGLONG done = fSizesKnown ? static_cast<ULONGLONG>(m_dwDoneBytes) + dwCurrent : dwCurrent;
    const ULONGLONG all = fSizesKnown ? m_dwTotalBytes : dwTotal;
    m_strProgress = zel::text::FormatW(LoadResourceString(IDS_SYNC_PROGRESS_OF_TOTAL, u"%s of %s transferred").c_str(),
                                       FormatSyncByteCount(done, TRUE).c_str(), FormatSyncByteCount(all, TRUE).c_str());
  } else {
    m_strProgress = zel::text::FormatW(LoadResourceString(IDS_SYNC_PROGRESS_COUNT, u"%s transferred").c_str(),
                                       FormatSyncByteCount(dwCurrent, TRUE).c_str());
  }
  if (dwCurrent != 0 && dwTotal != 0) {
    const WString text =
        SampleTransferRate(m_rate, m_dNumFiles, m_dRemainFiles, {m_dwTotalBytes, m_dwDoneBytes, dwCurrent, dwTotal});
    if (!text.empty()) m_strRemaining = text;
  }
  const double dFrac = dwTotal != 0 ? static_cast<double>(dwCurrent) / dwTotal : 0.5;
  double dPercent;
  if (fSizesKnown) {
    dPercent = std::max(1.0, (static_cast<double>(m_dwDoneBytes) + dwCurrent) / m_dwTotalBytes * 100);
  } else if (m_dNumFiles > 0) {
    dPercent = (1 - (m_dRemainFiles / m_dNumFiles - dFrac / m_dNumFiles)) * 100;
  } else {
    dPercent = dFrac * 100;  // no files counted: the current one is all there is
  }
  m_nPercent = static_cast<int>(std::clamp(dPercent, 0.0, 100.0));
  SyncDlgTrace("SENDTO:  Progress[%d] dFrac %.3f m_iRemainFiles %.3f, m_iNumFiles %.3f", m_nPercent, dFrac,
               m_dRemainFiles, m_dNumFiles);
  return m_nPercent;
}
