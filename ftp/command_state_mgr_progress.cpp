// CBtnCommandStateMgr: the job's progress window and the SDK's progress callback, which moves
// the bar and estimates the time left from the window's rate record (core/transfer_time_left.h).
#include <algorithm>
#include <utility>

#include "core/lock.h"
#include "core/transfer_time_left.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"
#include "platform/kernel/clock.h"
#include "platform/text/format.h"

namespace {
// A fraction of the current file that reads as a fraction: a file's end without a job total
// stays just below the whole step instead of reading as "1 %".
constexpr double kLastFraction = 0.999;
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
  const TransferBytes bytes{pMgr->m_dwJobTotal, pMgr->GetJobBytesDone(), dwBytesDone,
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
      pDlg->WithRateRecord([&](FileTransferRateRecord& rate) { return SampleTransferRate(rate, dFileCount, dFilesLeft, bytes); });
  if (!text.empty()) pDlg->SetStatus3(text);
}
