// CBtnNewFolder, its create response and events, and the manager's new-folder name.
#include "ftp/new_folder_command.h"

#include "core/lock.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/folder_item.h"
#include "ftp/obex_time.h"
#include "ftp/remote_name.h"
#include "platform/base/win_error.h"

WString CBtnCommandStateMgr::GetNewFolderName() {
  cLock lock(&m_cs);
  lock.Lock();
  return m_strNewFolderName;
}

void CBtnCommandStateMgr::SetNewFolderName(const WString& name) {
  cLock lock(&m_cs);
  lock.Lock();
  m_strNewFolderName = name;
}

bool CBtnNewFolder::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  const DWORD hConnection = pMgr->GetFtpConnection();
  if (hConnection == 0) {
    pMgr->CloseOnError(true, false);
    return false;
  }
  // The tree keeps single path components only; the device is never asked for anything else.
  OrvRc rc = IsSafeRemoteName(m_strName) ? ORV_SUCCESS : ERROR_INVALID_NAME;
  if (rc == ORV_SUCCESS) {
    pMgr->SetNewFolderName(m_strName);
    COrvAPI* pApi = pMgr->GetOrvApi();
    rc = pApi->SetOnFtpCreateCallback(&OnCreateResponse, pMgr);
    if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
    if (rc == ORV_SUCCESS) rc = pApi->FtpCreateFolder(hConnection, m_strName.c_str());
  }
  if (rc == ORV_SUCCESS) return true;
  if (pMgr->ShowError(rc)) OnEvent(pMgr, FTP_EVENT_FAILED);
  return false;
}

void CBtnNewFolder::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  if (nEvent == FTP_EVENT_FOLDER_CREATED) pMgr->ExecuteNext();
  else if (nEvent == FTP_EVENT_FAILED) pMgr->CloseOnError(false, false);
}

void CBtnNewFolder::OnCreateResponse(void* pUserData, DWORD hConnection, DWORD result) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  if (result != ORV_SUCCESS) {
    if (pMgr->ShowError(result)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return;
  }
  CFolderItem* pParent = pMgr->GetCurrentFolder();
  const WString name = pMgr->GetNewFolderName();
  CFolderItem* pExisting = pParent ? pParent->FindChildByName(name) : nullptr;
  const bool fExisted = pExisting && pExisting->IsFolder();
  // A folder that was there keeps what its listings said; only a new one counts as listed.
  const CFolderItem::FolderItemState eKeptState = fExisted ? pExisting->GetState() : CFolderItem::eNotListed;
  CFolderItem* pFolder = pParent ? pParent->RecordChild(name, TRUE, 0, CurrentObexTime()) : nullptr;
  if (!pFolder) {
    // No folder to record it in: the job cannot go on where the device now is.
    pMgr->RecordJobFailure(ORV_ERROR_GENERAL);
    OnEvent(pMgr, FTP_EVENT_FAILED);
    return;
  }
  if (fExisted) pFolder->SetState(eKeptState);
  else pFolder->NotifyShellCreated(TRUE);
  pMgr->SetCurrentFolder(pFolder);
  auto* pHead = dynamic_cast<CBtnNewFolder*>(pMgr->GetCurrentCommand());
  if (pHead && pHead->IsBackToParent()) pMgr->AddCommand(new CBtnChangeFolder(pParent, false), pHead, true);
  OnEvent(pMgr, FTP_EVENT_FOLDER_CREATED);
}
