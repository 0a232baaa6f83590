// CBtnFtpOpen: the service lookup (with one retry and a discovery), the open request, its
// response and its time-out, and the registry of live open commands the late ones check.
#include <cstring>
#include <mutex>
#include <vector>

#include "core/bt_utils.h"
#include "core/lock.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/window/message_queue.h"

namespace {
// Guards the list from g_pLiveHead, which holds each open command from construction to
// destruction. Where the manager's lock is needed too, that one is taken first, as OnEvent does.
// The mutex is not recursive, so nothing that may delete an open command can run while it is held.
std::mutex g_liveMutex;
CBtnFtpOpen* g_pLiveHead = nullptr;

// The result is ignored: Execute only needs waking, and its next lookup shows whether the service
// was found. Execute waits with the manager's lock held, so this callback must not take that lock.
void OnDiscoveryEvent(void* pUserData, OrvRc) { SetEvent(static_cast<HANDLE>(pUserData)); }

// The first file-transfer record of the device's services; false with *pRc when the lookup fails.
bool FindFtpService(const BYTE* bdAddr, const GUID& guidFtp, std::vector<tBT_SERVICE_INFO>& records,
                    tBT_SERVICE_INFO** ppFound, OrvRc* pRc) {
  // True with a null *ppFound means that the lookup worked but the device lists no such service.
  // The found pointer points into records, so it is good only while the vector lives and until the
  // next lookup refills it.
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  DWORD dwCount = 0;
  *pRc = pBridge ? pBridge->GapGetAvailableServices(bdAddr, &dwCount, ORV_MAX_SERVICE_RECORDS, records.data())
                 : ORV_ERROR_NOT_CONNECTED;
  *ppFound = nullptr;
  if (*pRc != ORV_SUCCESS) return false;
  // The reported count may exceed the records that fit, so the scan stops at the buffer's size.
  const DWORD dwFilled = dwCount < ORV_MAX_SERVICE_RECORDS ? dwCount : ORV_MAX_SERVICE_RECORDS;
  for (DWORD i = 0; i < dwFilled && !*ppFound; ++i)
    if (std::memcmp(&records[i].guidServiceClass, &guidFtp, sizeof guidFtp) == 0) *ppFound = &records[i];
  return true;
}
}  // namespace

CBtnFtpOpen::CBtnFtpOpen(CFolderItem* pTarget) : CBtnFtpCommand(pTarget) {
  std::lock_guard<std::mutex> guard(g_liveMutex);
  m_pNext = g_pLiveHead;
  if (g_pLiveHead) g_pLiveHead->m_pPrev = this;
  g_pLiveHead = this;
}

// The timer is not killed here. If it fires later, OnOpenTimeout finds no command for it and kills
// it then.
CBtnFtpOpen::~CBtnFtpOpen() {
  std::lock_guard<std::mutex> guard(g_liveMutex);
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  else g_pLiveHead = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
}

// The result is always false, so that Execute can end with "return EndJob()". After the call
// neither members nor m_pMgr may be touched.
bool CBtnFtpOpen::EndJob() {
  m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::eIdle);
  m_pMgr->ClearCommands();  // deletes this command: nothing after it
  return false;
}

bool CBtnFtpOpen::Execute() {
  ZelTrace("CBtnFtpOpen::Execute");
  CBtnCommandStateMgr* pMgr = m_pMgr;
  if (pMgr->GetOrvApi()->SetOnFtpCloseResponseCallback(&CBtnCommandStateMgr::OnCloseResponse, pMgr) != ORV_SUCCESS)
    return false;
  pMgr->SetRelisted(false);
  CDeviceFolderMgr* pFolderMgr = m_pTarget ? m_pTarget->GetDeviceFolderMgr() : nullptr;
  if (!pFolderMgr) {
    pMgr->ShowResString(IDS_FTP_NO_FOLDER_MGR);
    ZelTrace("CBtnFtpOpen:: !pMgr");
    return false;
  }
  BYTE bdAddr[ORV_BD_ADDR_LEN];
  pFolderMgr->GetBdAddr(bdAddr);
  GUID guidFtp;
  CBtUtils::MapUuidToGuid(ORV_FTP_SERVICE_UUID16, &guidFtp);

  std::vector<tBT_SERVICE_INFO> records(ORV_MAX_SERVICE_RECORDS);
  tBT_SERVICE_INFO* pService = nullptr;
  OrvRc rc;
  if (!FindFtpService(bdAddr, guidFtp, records, &pService, &rc)) {
    ZelTrace("CBtnFtpOpen::Execute: ZELAPPS_GapGetAvailableServices failed. rc=0x%x", rc);
    if (rc == ORV_ERROR_NOT_CONNECTED) {
      if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) pBridge->CloseOrvApi();
      FindFtpService(bdAddr, guidFtp, records, &pService, &rc);
    }
    if (rc != ORV_SUCCESS) {
      ZelTrace("CBtnFtpOpen::Execute: ZELAPPS_GapGetAvailableServices 2 failed. rc=0x%x", rc);
      return pMgr->ShowError(rc) ? EndJob() : false;
    }
  }
  if (!pService) {
    ZelTrace("Do service discovery");
    HANDLE hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    COrvAPI* pApi = pMgr->GetOrvApi();
    if (hEvent && pApi->SetOnDiscoveryEventCallback(&OnDiscoveryEvent, hEvent) == ORV_SUCCESS) {
      if (pApi->GapStartServiceDiscovery(bdAddr, guidFtp, 1) == ORV_SUCCESS)
        WaitForSingleObject(hEvent, FTP_DISCOVERY_WAIT_MS);
      pApi->ClearDiscoveryEventCallback();
    }
    if (hEvent) CloseHandle(hEvent);
    if (FindFtpService(bdAddr, guidFtp, records, &pService, &rc) && pService)
      ZelTrace("FTP Service found in service discovery");
  }
  if (!pService) {
    return pMgr->ShowResString(IDS_FTP_NO_SERVICE) ? EndJob() : false;
  }
  COrvAPI* pApi = pMgr->GetOrvApi();
  ZelTrace("SetOnFtpOpenResponseCallback +");
  rc = pApi->SetOnFtpOpenResponseCallback(&OnOpenResponse, pMgr);
  ZelTrace("SetOnFtpOpenResponseCallback -");
  if (rc != ORV_SUCCESS) {
    ZelTrace("ERROR SetOnFtpOpenResponseCallback ");
    return pMgr->ShowError(rc) ? EndJob() : false;
  }
  ZelTrace("+ SetOnFtpAbortResponseCallback ");
  rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  ZelTrace("- SetOnFtpAbortResponseCallback ");
  if (rc != ORV_SUCCESS) {
    ZelTrace("error SetOnFtpAbortResponseCallback ");
    return pMgr->ShowError(rc) ? EndJob() : false;
  }
  // The record's name is device data: bounded to its field whatever the record holds.
  char szServiceName[ORV_SERVICE_NAME_LEN];
  std::memcpy(szServiceName, pService->szServiceName, sizeof szServiceName);
  szServiceName[sizeof szServiceName - 1] = '\0';
  ZelTrace("FtpOpenConnection serviice %s", szServiceName);
  DWORD hConnection = 0;
  rc = pApi->FtpOpenConnection(bdAddr, guidFtp, szServiceName, &hConnection);
  ZelTrace("FtpOpenConnection-");
  if (rc != ORV_SUCCESS) {
    ZelTrace("ERROR FtpOpenConnection");
    return pMgr->ShowError(rc) ? EndJob() : false;
  }
  if (hConnection == 0) {
    ZelTrace("FtpOpenConnection err");
    return pMgr->ShowResString(IDS_FTP_NO_HANDLE) ? EndJob() : false;
  }
  ZelTrace("FtpOpenConnection hFtp");
  // Under the manager's lock (Execute holds it), so the response cannot find the handle unset.
  pMgr->SetFtpConnection(hConnection);
  m_hwndTimer = pMgr->GetOwnerWindow();
  m_nTimerId = SetTimer(m_hwndTimer, FTP_TIMER_OPEN, FTP_OPEN_TIMEOUT_MS, &OnOpenTimeout);
  return true;
}

// Response and time-out both end here, and whichever comes first wins. OnOpenResponse calls it
// with the manager's lock already held, so that lock must allow re-entry by its thread.
void CBtnFtpOpen::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  cLock lock(pMgr->GetLock());
  lock.Lock();
  auto* pHead = dynamic_cast<CBtnFtpOpen*>(pMgr->GetCurrentCommand());
  {
    std::lock_guard<std::mutex> guard(g_liveMutex);
    bool fLive = false;
    // If the head is another kind of command, or there is none, pHead is null and matches no
    // entry.
    for (CBtnFtpOpen* p = g_pLiveHead; p && !fLive; p = p->m_pNext) fLive = p == pHead;
    if (!fLive) return;  // the open command is gone: a late response or time-out
    if (pHead->m_nTimerId) KillTimer(pHead->m_hwndTimer, pHead->m_nTimerId);
    // With the id cleared, a time-out already on its way no longer matches. The block ends before
    // the switch because ExecuteNext may delete this command, whose destructor takes g_liveMutex.
    pHead->m_nTimerId = 0;
  }
  switch (nEvent) {
    case FTP_EVENT_OPEN_DONE:
      pMgr->ExecuteNext();
      break;
    // No message here: OnOpenResponse has already shown the error.
    case FTP_EVENT_FAILED:
      pMgr->CloseOnError(true, false);
      break;
    case FTP_EVENT_OPEN_TIMEOUT:
      pMgr->CloseOnError(false, false);
      if (!pMgr->IsErrorBoxShown()) {
        // The flag is up while the box is open, which keeps a second error from stacking another
        // box on it.
        pMgr->SetErrorBoxShown(true);
        pMgr->ShowResString(IDS_FTP_OPEN_TIMEOUT);
        pMgr->SetErrorBoxShown(false);
      }
      break;
    default:
      break;
  }
}

void CBtnFtpOpen::OnOpenResponse(void* pUserData, DWORD hConnection, DWORD result) {
  ZelTrace("FTPOnOpenCallback +");
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  // The open's Execute stores the handle under this lock after the request returned.
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  if (result != ORV_SUCCESS) {
    ZelTrace("FTPOnOpenCallback error");
    bool fSameJob = true;
    if (!pMgr->IsErrorBoxShown()) {
      pMgr->SetErrorBoxShown(true);
      fSameJob = pMgr->ShowError(result);
      pMgr->SetErrorBoxShown(false);
    }
    if (fSameJob) OnEvent(pMgr, FTP_EVENT_FAILED);
    return;
  }
  ZelTrace("FTPOnOpenCallback succes");
  pMgr->SetCurrentFolder(pMgr->GetOwner()->GetRootItem());
  OnEvent(pMgr, FTP_EVENT_OPEN_DONE);
}

// A timer callback carries no user data, so the manager is looked up by window and id. The mutex
// is released before OnEvent, which takes it again.
void CBtnFtpOpen::OnOpenTimeout(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  CBtnCommandStateMgr* pMgr = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_liveMutex);
    for (CBtnFtpOpen* p = g_pLiveHead; p && !pMgr; p = p->m_pNext)
      if (p->m_nTimerId == id && p->m_hwndTimer == hwnd) pMgr = p->m_pMgr;
  }
  if (pMgr) OnEvent(pMgr, FTP_EVENT_OPEN_TIMEOUT);
  else KillTimer(hwnd, id);  // its command is gone: the timer must not fire again
}
