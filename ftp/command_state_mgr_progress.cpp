// CBtnCommandStateMgr: the job's progress window and the SDK's progress callback, which moves
// the bar and estimates the time left from the window's rate record.
#include <algorithm>
#include <utility>

#include "core/lock.h"
#include "core/res_string.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"
#include "platform/kernel/clock.h"
#include "platform/text/format.h"

namespace {
constexpr UINT IDS_FTP_SECONDS_LEFT = 35012;
constexpr UINT IDS_FTP_SECONDS_LEFT_KB = 35013;
constexpr UINT IDS_FTP_MINUTES_LEFT = 35014;
constexpr UINT IDS_FTP_MINUTES_LEFT_KB = 35015;
// A fraction of the current file that reads as a fraction: a file's end without a job total
// stays just below the whole step instead of reading as "1 %".
constexpr double kLastFraction = 0.999;

// "About 3 minutes remaining (1.0 KB/sec)": minutes from 120 seconds on, else seconds in steps
// of five from 6 on (at least 1); the rate in kilobytes from 1,000 bytes per second on.
WString TimeLeftText(DWORD dwSeconds, DWORD dwRate) {
  const bool fKilo = dwRate >= 1000;
  DWORD dwNumber;
  UINT nId;
  if (dwSeconds >= 120) {
    dwNumber = (dwSeconds + 59) / 60;
    nId = fKilo ? IDS_FTP_MINUTES_LEFT_KB : IDS_FTP_MINUTES_LEFT;
  } else {
    dwNumber = dwSeconds >= 6 ? (dwSeconds + 4) / 5 * 5 : std::max<DWORD>(dwSeconds, 1);
    nId = fKilo ? IDS_FTP_SECONDS_LEFT_KB : IDS_FTP_SECONDS_LEFT;
  }
  static constexpr const WCHAR* kDefaults[] = {
      u"About %d seconds remaining (%d bytes/sec)", u"About %d seconds remaining (%.1f KB/sec)",
      u"About %d minutes remaining (%d bytes/sec)", u"About %d minutes remaining (%.1f KB/sec)"};
  const WString format = LoadResourceString(nId, kDefaults[nId - IDS_FTP_SECONDS_LEFT]);
  return fKilo ? zel::text::FormatW(format.c_str(), static_cast<int>(dwNumber), dwRate / 1000.0)
               : zel::text::FormatW(format.c_str(), static_cast<int>(dwNumber), static_cast<int>(dwRate));
}

struct JobBytes {
  DWORD dwJobTotal;
  DWORD dwJobBytesDone;
  DWORD dwDone;   // of the current file
  DWORD dwTotal;  // of the current file
};

// The estimate from ten samples: empty when the rate is below one byte per second.
WString EstimateTimeLeft(const FileTransferRateRecord& rate, double dFileCount, double dFilesLeft, const JobBytes& b) {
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
  return TimeLeftText(static_cast<DWORD>(std::max(0.0, dRemaining) / dwRate + 0.5), dwRate);
}

// The time-left step of one update: samples the transfer and, at most once a second after ten
// samples, answers the text for the third line (empty: nothing to show).
WString SampleRate(FileTransferRateRecord& rate, double dFileCount, double dFilesLeft, const JobBytes& b) {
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
    if (rate.dwSampleCount == FileTransferRateRecord::kSamples) {
      std::move(rate.samples.begin() + 1, rate.samples.end(), rate.samples.begin());
      --rate.dwSampleCount;
    }
    rate.samples[rate.dwSampleCount++] = {dwNow - rate.dwLastTick,
                                          dwBytesNow >= rate.dwLastBytes ? dwBytesNow - rate.dwLastBytes : 0};
    if (dwNow - rate.dwLastUpdateTick >= 1000 && rate.dwSampleCount == FileTransferRateRecord::kSamples) {
      rate.dwLastUpdateTick = dwNow;
      text = EstimateTimeLeft(rate, dFileCount, dFilesLeft, b);
    }
  }
  rate.dwLastTick = dwNow;
  rate.dwLastBytes = dwBytesNow;
  return text;
}
}  // namespace

std::shared_ptr<CFileTransferDlg> CBtnCommandStateMgr::GetProgressDlg() {
  cLock lock(&m_cs);
  lock.Lock();
  return m_pProgressDlg;
}

void CBtnCommandStateMgr::SetProgressDlg(std::shared_ptr<CFileTransferDlg> pDlg) {
  cLock lock(&m_cs);
  lock.Lock();
  m_fAbortAtNextStep.store(false);  // a cancel belongs to the window that saw it
  m_pProgressDlg = std::move(pDlg);
}

std::shared_ptr<CFileTransferDlg> CBtnCommandStateMgr::CreateProgressDlg() {
  auto pDlg = std::make_shared<CFileTransferDlg>(this);
  SetProgressDlg(pDlg);
  return pDlg;
}

void CBtnCommandStateMgr::ClearProgressDlg() { SetProgressDlg(nullptr); }

void CBtnCommandStateMgr::EndProgressDlg() {
  cLock lock(&m_cs);
  lock.Lock();
  const std::shared_ptr<CFileTransferDlg> pDlg = m_pProgressDlg;
  SetProgressDlg(nullptr);
  if (pDlg) pDlg->SendCancel();
}

void CBtnCommandStateMgr::SetAbortRequested(bool fRequested) {
  cLock lock(&m_cs);
  lock.Lock();
  m_fAbortRequested = fRequested;
}

void CBtnCommandStateMgr::AbortForClosedOwner() {
  SetAbortRequested(true);
  ExecuteAbortFTPCmd();
}

void CBtnCommandStateMgr::OnFtpProgressCallback(void* pUserData, DWORD hConnection, DWORD dwBytesDone,
                                                DWORD dwBytesTotal, DWORD result) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(&pMgr->m_cs);
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  if (result != ORV_SUCCESS) {
    pMgr->ShowError(result);  // and nothing more: the transfer's answer decides the job
    return;
  }
  const JobBytes bytes{pMgr->m_dwJobTotal, pMgr->GetJobBytesDone(), dwBytesDone,
                       dwBytesTotal != 0 ? dwBytesTotal : pMgr->GetCurrentFileTotal()};
  double dValue = 0;
  if (bytes.dwDone != 0 && bytes.dwJobTotal != 0) {
    dValue = std::max(1.0, (static_cast<double>(bytes.dwJobBytesDone) + bytes.dwDone) / bytes.dwJobTotal * 100);
  } else if (bytes.dwDone != 0) {
    dValue = bytes.dwTotal == 0 ? 0.5 : std::min(kLastFraction, static_cast<double>(bytes.dwDone) / bytes.dwTotal);
  }
  const std::shared_ptr<CFileTransferDlg> pDlg = pMgr->m_pProgressDlg;
  if (!pDlg) return;
  if (!pDlg->IncrementProgress(dValue)) {
    // The user cancelled: no command runs here, so the abort can start at once.
    if (pMgr->m_fAbortAtNextStep.exchange(false)) pMgr->ExecuteAbortFTPCmd();
    return;
  }
  if (bytes.dwTotal == 0) return;
  const double dFileCount = pDlg->GetFileCount();
  const double dFilesLeft = pDlg->GetFilesLeft();
  const WString text =
      pDlg->WithRateRecord([&](FileTransferRateRecord& rate) { return SampleRate(rate, dFileCount, dFilesLeft, bytes); });
  if (!text.empty()) pDlg->SetStatus3(text);
}
