// CBtnCommandStateMgr: events, the close after an error, reset, abort, error display, the
// SDK callbacks it registers itself, and the abort watchdog.
#include <atomic>

#include "core/lock.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"
#include "platform/registry/registry.h"
#include "platform/window/message_queue.h"

namespace {
// One abort watchdog at a time, process-wide: its manager and, without an owner window, the
// thread timer's id.
std::atomic<CBtnCommandStateMgr*> g_pWatchdogMgr{nullptr};

void ClearCopyFolderValue() {
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\BTNCopy", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return;
  static constexpr WCHAR kEmpty[] = u"";
  RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kEmpty), sizeof kEmpty);
  RegCloseKey(hKey);
}
}  // namespace

void CBtnCommandStateMgr::OnFtpEvent(UINT nEvent) {
  if (HWND hwnd = GetOwnerWindow()) {
    KillTimer(hwnd, nEvent);
    KillTimer(hwnd, FTP_TIMER_OPEN);
    KillTimer(hwnd, FTP_TIMER_ABORT);
  }
  // Whatever ends the abort ends its watchdog too.
  if (nEvent == FTP_EVENT_CLOSE_ON_ERROR) StopAbortWatchdog();
  if (nEvent == FTP_EVENT_NEXT) ExecuteNext();
  else if (nEvent == FTP_EVENT_CLOSE_ON_ERROR) CloseOnError(false, false);
}

void CBtnCommandStateMgr::CloseOnError(bool fQuiet, bool fRelist) {
  cLock lock(&m_cs);
  lock.Lock();
  ClearCommands();
  if (GetFtpConnection() == 0) {
    ResetConnection();
    return;
  }
  bool fRelistQueued = false;
  if (fRelist && !m_fRelisted) {
    m_fRelisted = true;
    CFolderItem* pRoot = m_pOwner->GetRootItem();
    AddCommand(new CBtnBrowseFolder(m_pCurrentFolder ? m_pCurrentFolder : pRoot));
    AddCommand(new CBtnChangeFolder(pRoot, false));
    AddCommand(new CBtnFolderListing(pRoot, CBtnFolderListing::eRecursiveListed));
    fRelistQueued = true;
  }
  AddCommand(new CBtnFtpClose(nullptr, fQuiet));
  StartExecute();
  if (fRelistQueued) return;
  // The reset makes the close response stale, so the job ends here: an empty queue and the
  // refresh hook, as after any job.
  ResetConnection();
  ClearCommands();
  if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) pBridge->CallRefreshHook();
}

void CBtnCommandStateMgr::ResetConnection() {
  cLock lock(&m_cs);
  lock.Lock();
  SetFtpConnection(0);
  m_eAppState = eIdle;
  m_pCurrentFolder = nullptr;
  ClearCopyFolderValue();
  EndProgressDlg();
}

bool CBtnCommandStateMgr::ExecuteAbortFTPCmd() {
  cLock lock(&m_cs);
  lock.Lock();
  if (GetFtpConnection() == 0) {
    m_eAppState = eIdle;
    return false;
  }
  if (m_eAppState == eAborting) return true;
  m_fAbortRequested = true;
  RecordJobFailure(ERROR_CANCELLED);
  SetCurrentAppState(eAborting);
  ClearCommands();
  AddCommand(new CBtnAbortFtpCmd());
  return StartExecute();
}

bool CBtnCommandStateMgr::AbortAndCloseConnection() {
  const DWORD hConnection = GetFtpConnection();
  if (hConnection == 0) return false;
  COrvAPI* pApi;
  {
    cLock lock(&m_cs);
    lock.Lock();
    pApi = m_pOrvApi;
  }
  // Outside the lock: clearing waits for running callbacks, which may wait for the lock.
  if (pApi) {
    pApi->ClearFtpAbortResponseCallback();
    pApi->FtpAbort(hConnection);
    pApi->ClearFtpCloseResponseCallback();
    pApi->FtpCloseConnection(hConnection);
  }
  cLock lock(&m_cs);
  lock.Lock();
  ClearCommands();
  SetFtpConnection(0);
  m_eAppState = eIdle;
  m_pCurrentFolder = nullptr;
  return true;
}

void CBtnCommandStateMgr::OnStackStateChangedCallback(void* pUserData, DWORD dwState) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  if (dwState != ORV_STACK_STATE_DOWN) return;
  ZelTrace("CBtnCommandStateMgr::OnStackStateChangedCallback stack down");
  pMgr->RecordJobFailure(ORV_ERROR_NOT_CONNECTED);
  pMgr->AbortAndCloseConnection();
  pMgr->EndProgressDlg();
  pMgr->ClearOrvApi();
  // The job ended with the stack: its caller learns it from the refresh hook.
  if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) pBridge->CallRefreshHook();
}

void CBtnCommandStateMgr::OnAbortResponse(void* pUserData, DWORD hConnection, DWORD result) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(&pMgr->m_cs);  // a request's Execute may still be storing what this compares
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  if (result != ORV_SUCCESS && !pMgr->ShowError(result)) return;
  pMgr->OnFtpEvent(FTP_EVENT_CLOSE_ON_ERROR);
}

void CBtnCommandStateMgr::OnCloseResponse(void* pUserData, DWORD hConnection, DWORD result) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(&pMgr->m_cs);  // a request's Execute may still be storing what this compares
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  pMgr->ResetConnection();
  if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) {
    BYTE bdAddr[ORV_BD_ADDR_LEN];
    pMgr->m_pOwner->GetBdAddr(bdAddr);
    pBridge->CallClosedHook(bdAddr);
  }
  bool fSameJob = true;
  if (result != ORV_SUCCESS && !pMgr->IsErrorBoxShown()) {
    pMgr->SetErrorBoxShown(true);
    if (!pMgr->IsAbortRequested()) {
      fSameJob = pMgr->ShowError(result);
    } else {
      pMgr->m_fAbortRequested = false;
    }
    pMgr->SetErrorBoxShown(false);
  }
  // The connection is reset already: while the box was open a new job may have started, and
  // this answer must not step its queue.
  if (fSameJob) pMgr->OnFtpEvent(FTP_EVENT_NEXT);
}

void CBtnCommandStateMgr::StartAbortWatchdog() {
  g_pWatchdogMgr.store(this);
  SetTimer(GetOwnerWindow(), FTP_TIMER_ABORT, FTP_ABORT_WATCHDOG_MS, &OnAbortWatchdog);
}

void CBtnCommandStateMgr::StopAbortWatchdog() {
  CBtnCommandStateMgr* pSelf = this;
  g_pWatchdogMgr.compare_exchange_strong(pSelf, nullptr);
}

void CBtnCommandStateMgr::OnAbortWatchdog(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);  // it fires once
  if (CBtnCommandStateMgr* pMgr = g_pWatchdogMgr.exchange(nullptr)) pMgr->OnFtpEvent(FTP_EVENT_CLOSE_ON_ERROR);
}
