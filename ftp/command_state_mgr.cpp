// CBtnCommandStateMgr: life cycle, queue, state, and the SDK object.
#include "ftp/command_state_mgr.h"

#include <algorithm>

#include "core/lock.h"
#include "core/trace.h"
#include "ftp/connection_commands.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/file_get.h"
#include "ftp/ftp_apps_link.h"
#include "platform/window/window.h"

CBtnCommandStateMgr::CBtnCommandStateMgr(CDeviceFolderMgr* pOwner) : m_pOwner(pOwner) {
  InitCritSec(&m_cs);
  cLock lock(&m_cs);
  lock.Lock();
  MakeOrvApi(FALSE, 60);
}

CBtnCommandStateMgr::~CBtnCommandStateMgr() {
  ZelTrace("CBtnCommandStateMgr:::~CBtnCommandStateMgr");
  EnterWithNoPromptOpen();
  ClearCommands();
  ResetConnection();
  ZelTrace("CBtnCommandStateMgr delete m_pOrvApi ");
  m_pOrvApi = nullptr;
  StopAbortWatchdog();
  LeaveCriticalSection(&m_cs);
  // Outside the lock: clearing waits for callbacks that may be waiting for the lock.
  for (auto& pApi : m_arrOrvApis) pApi->ClearAllCallbacks();
  m_arrOrvApis.clear();
  // A copy-folder waiter may be waiting for the lock: it must be done before the lock goes.
  CBtnFileGet::AwaitCopyFolderWaiters(this);
  // And so must every thread whose prompt was still open.
  EnterWithNoPromptOpen();
  LeaveCriticalSection(&m_cs);
  DeleteCritSec(&m_cs);
}

void CBtnCommandStateMgr::EnterWithNoPromptOpen() {
  // Execute runs under the lock and gives it up only while a prompt of it is open: holding
  // the lock with no prompt open means no Execute is running.
  for (;;) {
    EnterCriticalSection(&m_cs);
    std::unique_lock<std::mutex> guard(m_promptMutex);
    if (m_nOpenPrompts == 0) return;
    LeaveCriticalSection(&m_cs);
    m_promptsClosed.wait(guard, [&] { return m_nOpenPrompts == 0; });
  }
}

void CBtnCommandStateMgr::InstallFactory() {
  SetCommandStateMgrFactory([](CDeviceFolderMgr* pOwner) -> ICommandStateMgr* { return new CBtnCommandStateMgr(pOwner); });
}

COrvAPI* CBtnCommandStateMgr::MakeOrvApi(BOOL fReconnect, DWORD dwTimeoutSeconds) {
  m_arrOrvApis.push_back(std::make_unique<COrvAPI>());
  m_pOrvApi = m_arrOrvApis.back().get();
  if (m_pOrvApi->ConnectToServer(fReconnect, dwTimeoutSeconds, FALSE, FALSE) != ORV_SUCCESS)
    ZelTrace("CBtnCommandStateMgr::GetOrvApi ConnectToServer failed");
  m_pOrvApi->SetOnStackStateChangedCallback(&OnStackStateChangedCallback, this);
  return m_pOrvApi;
}

COrvAPI* CBtnCommandStateMgr::GetOrvApi() {
  cLock lock(&m_cs);
  lock.Lock();
  if (m_pOrvApi) return m_pOrvApi;
  ZelTrace("CBtnCommandStateMgr::GetOrvApi create new");
  return MakeOrvApi(TRUE, 30);
}

void CBtnCommandStateMgr::ClearOrvApi() {
  ZelTrace("CBtnCommandStateMgr::ClearOrvApi");
  COrvAPI* pApi;
  {
    cLock lock(&m_cs);
    lock.Lock();
    pApi = m_pOrvApi;
    m_pOrvApi = nullptr;
  }
  if (pApi) pApi->ClearAllCallbacks();
  else ZelTrace("CBtnCommandStateMgr::ClearOrvApi orvapi already null");
}

void CBtnCommandStateMgr::AddCommand(CBtnFtpCommand* pCmd, CBtnFtpCommand* pAfter, bool fInsertAfter) {
  std::unique_ptr<CBtnFtpCommand> owned(pCmd);
  cLock lock(&m_cs);
  lock.Lock();
  pCmd->SetManager(this);
  if (!pAfter) {
    m_arrCommands.push_back(std::move(owned));
    return;
  }
  auto it = std::find_if(m_arrCommands.begin(), m_arrCommands.end(), [&](const auto& p) { return p.get() == pAfter; });
  if (it == m_arrCommands.end()) return;  // not queued: the command goes
  m_arrCommands.insert(fInsertAfter ? it + 1 : it, std::move(owned));
}

CBtnFtpCommand* CBtnCommandStateMgr::GetCurrentCommand() {
  cLock lock(&m_cs);
  lock.Lock();
  return m_arrCommands.empty() ? nullptr : m_arrCommands.front().get();
}

CBtnFtpCommand* CBtnCommandStateMgr::GetNextCommand() {
  cLock lock(&m_cs);
  lock.Lock();
  return m_arrCommands.size() < 2 ? nullptr : m_arrCommands[1].get();
}

size_t CBtnCommandStateMgr::GetCommandCount() {
  cLock lock(&m_cs);
  lock.Lock();
  return m_arrCommands.size();
}

void CBtnCommandStateMgr::ClearCommands() {
  cLock lock(&m_cs);
  lock.Lock();
  // Moved out first: a command's destructor may look at the queue.
  auto commands = std::move(m_arrCommands);
  m_arrCommands.clear();
}

bool CBtnCommandStateMgr::RunHead() {
  // A head that completes at once calls ExecuteNext from its Execute; that only marks the next
  // head due, and it runs here, so a long run of such commands keeps one stack frame.
  const bool fOuterExecuting = m_fExecuting;
  m_fExecuting = true;
  bool fResult = false;
  do {
    m_fRunNextPending = false;
    fResult = m_arrCommands.front()->Execute();
  } while (m_fRunNextPending && !m_arrCommands.empty());
  m_fRunNextPending = false;
  m_fExecuting = fOuterExecuting;
  return fResult;
}

bool CBtnCommandStateMgr::StartExecute() {
  cLock lock(&m_cs);
  lock.Lock();
  ZelTrace("StartExecute");
  if (m_arrCommands.empty()) return false;
  return RunHead();
}

bool CBtnCommandStateMgr::ExecuteNext() {
  cLock lock(&m_cs);
  lock.Lock();
  if (m_fAbortAtNextStep.exchange(false)) {
    // A cancel seen while a command ran: the abort takes the place of the rest of the job;
    // with nothing open to abort the job just ends.
    if (ExecuteAbortFTPCmd()) return true;
    ClearCommands();
  }
  if (!m_arrCommands.empty()) m_arrCommands.erase(m_arrCommands.begin());
  if (!m_arrCommands.empty()) {
    // The lock is held across Execute, so a head executing means one on this thread.
    if (!m_fExecuting) return RunHead();
    m_fRunNextPending = true;
    return true;
  }
  if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) pBridge->CallRefreshHook();
  return false;
}

bool CBtnCommandStateMgr::SkipToClose() {
  cLock lock(&m_cs);
  lock.Lock();
  while (!m_arrCommands.empty() && !dynamic_cast<CBtnFtpClose*>(m_arrCommands.front().get()))
    m_arrCommands.erase(m_arrCommands.begin());
  if (m_arrCommands.empty()) return false;
  return RunHead();
}

bool CBtnCommandStateMgr::SkipNextListing() {
  cLock lock(&m_cs);
  lock.Lock();
  if (m_arrCommands.size() >= 2 && dynamic_cast<CBtnFolderListing*>(m_arrCommands[1].get()))
    m_arrCommands.erase(m_arrCommands.begin() + 1);
  return ExecuteNext();
}

#define MGR_LOCKED_GET(type, name, member) \
  type CBtnCommandStateMgr::name() {       \
    cLock lock(&m_cs);                     \
    lock.Lock();                           \
    return member;                         \
  }
#define MGR_LOCKED_SET(type, name, member) \
  void CBtnCommandStateMgr::name(type value) { \
    cLock lock(&m_cs);                     \
    lock.Lock();                           \
    member = value;                        \
  }

MGR_LOCKED_GET(CBtnCommandStateMgr::eAPP_STATE, GetCurrentAppState, m_eAppState)
MGR_LOCKED_GET(CFolderItem*, GetCurrentFolder, m_pCurrentFolder)
MGR_LOCKED_SET(CFolderItem*, SetCurrentFolder, m_pCurrentFolder)
MGR_LOCKED_SET(HWND, SetOwnerWindow, m_hwndOwner)
MGR_LOCKED_GET(bool, IsErrorBoxShown, m_fErrorBoxShown)
MGR_LOCKED_SET(bool, SetErrorBoxShown, m_fErrorBoxShown)
MGR_LOCKED_GET(bool, IsRelisted, m_fRelisted)
MGR_LOCKED_SET(bool, SetRelisted, m_fRelisted)
MGR_LOCKED_GET(bool, IsQuietFolderErrors, m_fQuietFolderErrors)
MGR_LOCKED_SET(bool, SetQuietFolderErrors, m_fQuietFolderErrors)
MGR_LOCKED_GET(DWORD, GetJobTotal, m_dwJobTotal)
MGR_LOCKED_SET(DWORD, SetJobTotal, m_dwJobTotal)
MGR_LOCKED_GET(bool, IsAbortRequested, m_fAbortRequested)
MGR_LOCKED_GET(CFolderItem*, GetStepFolder, m_pStepFolder)
MGR_LOCKED_SET(CFolderItem*, SetStepFolder, m_pStepFolder)

void CBtnCommandStateMgr::AddToJobTotal(ULONGLONG ullBytes) {
  cLock lock(&m_cs);
  lock.Lock();
  // The job total is 32-bit: it stays at its cap instead of wrapping.
  m_dwJobTotal = static_cast<DWORD>(std::min<ULONGLONG>(m_dwJobTotal + ullBytes, 0xFFFFFFFFu));
}

void CBtnCommandStateMgr::SetCurrentAppState(eAPP_STATE eState) {
  cLock lock(&m_cs);
  lock.Lock();
  ZelTrace("CBtnCommandStateMgr::SetCurrentAppState(%d)", static_cast<int>(eState));
  if (m_eAppState == eIdle && eState != eIdle) m_dwJobResult.store(0);
  m_eAppState = eState;
}

BOOL CBtnCommandStateMgr::IsFtpIdle() { return GetCurrentAppState() == eIdle; }

bool CBtnCommandStateMgr::IsJobStopped() {
  cLock lock(&m_cs);
  lock.Lock();
  return GetFtpConnection() == 0 || m_eAppState == eIdle || m_eAppState == eAborting;
}

DWORD CBtnCommandStateMgr::GetFtpConnection() { return m_pOwner ? m_pOwner->GetFtpConnection() : 0; }

void CBtnCommandStateMgr::SetFtpConnection(DWORD hConnection) {
  if (m_pOwner) m_pOwner->SetFtpConnection(hConnection);
}

HWND CBtnCommandStateMgr::GetOwnerWindow() {
  cLock lock(&m_cs);
  lock.Lock();
  return m_hwndOwner && IsWindow(m_hwndOwner) ? m_hwndOwner : nullptr;
}
