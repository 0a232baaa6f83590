// CBtnCommandStateMgr: prompts and message boxes, shown with the manager's lock released so
// that no other thread waits for the user, and the checks that tell whether the job they were
// shown for still runs afterwards.
#include <utility>

#include "core/lock.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"
#include "ftp/ftp_command.h"

DWORD CBtnCommandStateMgr::ShowUnlocked(const std::function<DWORD()>& show) {
  // The levels this thread holds: one more than RecursionCount after a try that succeeded.
  // A try that fails means another thread holds the lock, so this one holds none.
  LONG lLevels = 0;
  bool fExecuting = false, fRunNextPending = false;
  const bool fHeld = TryEnterCriticalSection(&m_cs) != FALSE;
  if (fHeld) lLevels = m_cs.RecursionCount - 1;
  if (lLevels > 0) {
    // A head's Execute of this thread is suspended: another thread may run heads meanwhile.
    fExecuting = std::exchange(m_fExecuting, false);
    fRunNextPending = std::exchange(m_fRunNextPending, false);
  }
  {
    std::lock_guard<std::mutex> guard(m_promptMutex);
    ++m_nOpenPrompts;
  }
  if (fHeld)
    for (LONG i = 0; i <= lLevels; ++i) LeaveCriticalSection(&m_cs);
  const DWORD dwAnswer = show();
  for (LONG i = 0; i < lLevels; ++i) EnterCriticalSection(&m_cs);
  if (lLevels > 0) {
    m_fExecuting = fExecuting;
    m_fRunNextPending = fRunNextPending;
  }
  // Counted down with the lock taken back: the destructor, once it sees no prompt, takes the
  // lock and so waits for this thread to leave it.
  std::lock_guard<std::mutex> guard(m_promptMutex);
  if (--m_nOpenPrompts == 0) m_promptsClosed.notify_all();
  return dwAnswer;
}

bool CBtnCommandStateMgr::PromptForCommand(const CBtnFtpCommand& command, const std::function<DWORD()>& show,
                                           DWORD* pdwAnswer) {
  const auto pAlive = command.GetAliveFlag();
  const DWORD dwAnswer = ShowUnlocked(show);
  if (!pAlive->load()) return false;
  if (std::shared_ptr<CFileTransferDlg> pDlg = GetProgressDlg()) pDlg->BringWindowToTop();
  if (IsJobStopped()) return false;
  *pdwAnswer = dwAnswer;
  return true;
}

bool CBtnCommandStateMgr::ShowJobBox(const WString& text) {
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  if (!pBridge) return true;
  cLock lock(&m_cs);
  lock.Lock();
  const HWND hwndParent = GetOwnerWindow();
  const DWORD hConnection = GetFtpConnection();
  const CBtnFtpCommand* pHead = GetCurrentCommand();
  const auto pHeadAlive = pHead ? pHead->GetAliveFlag() : nullptr;
  ShowUnlocked([&] {
    pBridge->BtMessageBox(hwndParent, text);
    return DWORD{0};
  });
  return GetFtpConnection() == hConnection && GetCurrentCommand() == pHead && (!pHeadAlive || pHeadAlive->load());
}

bool CBtnCommandStateMgr::ShowError(DWORD dwCode) {
  RecordJobFailure(dwCode);
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  return !pBridge || ShowJobBox(pBridge->GetAppsErrorText(dwCode));
}

bool CBtnCommandStateMgr::ShowResString(UINT nId) {
  RecordJobFailure(ORV_ERROR_GENERAL);
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  return !pBridge || ShowJobBox(pBridge->LoadResString(nId));
}

bool CBtnCommandStateMgr::ShowItemError(CFolderItem* pItem, DWORD dwCode) {
  RecordJobFailure(dwCode);
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  if (!pBridge || !pItem) return true;
  WString text = pItem->GetParent() ? pItem->GetParent()->GetFullPath() : WString();
  text += pItem->GetDisplayName();
  text += u"\n";
  text += pBridge->GetAppsErrorText(dwCode);
  return ShowJobBox(text);
}
