// CBtnDeleteFileFolder: the delete request, its response, the delete events and the
// recursive expansion of a folder with children; and the tree's removal of a deleted item.
#include "ftp/delete_command.h"

#include <algorithm>

#include "core/lock.h"
#include "core/res_string.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/scoped_lock.h"

// Looks only at direct children and returns FALSE for any other item. After TRUE, pChild is
// destroyed and the pointer must not be used again.
BOOL CFolderItem::DeleteChild(CFolderItem* pChild) {
  CScopedLock lock(&m_cs);
  auto it = std::find_if(m_arrChildren.begin(), m_arrChildren.end(), [&](const auto& p) { return p.get() == pChild; });
  if (it == m_arrChildren.end()) return FALSE;
  // The item is moved out before its slot is erased, so it is destroyed when the function returns.
  // As it is declared after the lock, that happens while m_cs is still held.
  std::unique_ptr<CFolderItem> gone = std::move(*it);
  m_arrChildren.erase(it);
  return TRUE;
}

bool CBtnDeleteFileFolder::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  const DWORD hConnection = pMgr->GetFtpConnection();
  if (hConnection == 0 || !m_pTarget) {
    pMgr->CloseOnError(true, false);
    return false;
  }
  if (m_pTarget->IsFolder() && m_pTarget->GetChildCount() > 0 && (m_fCountOnly || m_fRecursive)) {
    OnEvent(pMgr, m_fCountOnly ? FTP_EVENT_DELETE_DONE : FTP_EVENT_DELETE_FOLDER);
    return true;
  }
  COrvAPI* pApi = pMgr->GetOrvApi();
  OrvRc rc = pApi->SetOnFtpDeleteResponseCallback(&OnDeleteResponse, pMgr);
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  // The device knows the name it listed, not its XML-escaped form.
  if (rc == ORV_SUCCESS) rc = pApi->FtpDeleteFile(hConnection, m_pTarget->GetDisplayNameW());
  if (rc != ORV_SUCCESS) {
    if (pMgr->ShowError(rc)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return false;
  }
  std::shared_ptr<CFileTransferDlg> pDlg = pMgr->GetProgressDlg();
  if (pDlg && pMgr->GetCurrentAppState() == CBtnCommandStateMgr::eDelete) {
    pDlg->SetFileCount(pMgr->GetFileCount());
    pDlg->AnimateDelete();
    CFolderItem* pFolder = pMgr->GetCurrentFolder();
    pDlg->SetItemPath((pFolder ? pFolder->GetFullPath() : WString()) + m_pTarget->GetDisplayName());
    pDlg->SetProgressStatus(static_cast<double>(pMgr->GetFileCount()) - pMgr->GetCurrentFileNumber() + 1);
    pDlg->SetStatus1(LoadResourceString(m_pTarget->IsFolder() ? IDS_FTP_DELETING_FOLDER : IDS_FTP_DELETING_FILE, nullptr));
  }
  return true;
}

void CBtnDeleteFileFolder::OnDeleteResponse(void* pUserData, DWORD hConnection, DWORD result) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  auto* pHead = dynamic_cast<CBtnDeleteFileFolder*>(pMgr->GetCurrentCommand());
  if (!pHead) return;
  CFolderItem* pItem = pHead->GetTarget();
  if (result == ORV_SUCCESS) {
    // No queued command points at the item any more: this is its last one.
    if (CFolderItem* pParent = pItem->GetParent()) pParent->DeleteChild(pItem);
    OnEvent(pMgr, FTP_EVENT_DELETE_DONE);
    return;
  }
  if (pMgr->ShowItemError(pItem, result)) OnEvent(pMgr, FTP_EVENT_FAILED);
}

void CBtnDeleteFileFolder::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  // OnDeleteResponse already holds this lock when it calls here, so the lock must allow the same
  // thread to enter twice.
  cLock lock(pMgr->GetLock());
  lock.Lock();
  switch (nEvent) {
    case FTP_EVENT_DELETE_DONE:
      if (pMgr->GetCurrentAppState() == CBtnCommandStateMgr::eDelete) {
        // The number goes up before the progress is computed: with 5 files, finishing number 2
        // makes it 3 and the value drops from 4 to 3.
        pMgr->IncrementCurrentFileNumber();
        if (std::shared_ptr<CFileTransferDlg> pDlg = pMgr->GetProgressDlg())
          pDlg->SetProgressStatus(static_cast<double>(pMgr->GetFileCount()) - pMgr->GetCurrentFileNumber() + 1);
      }
      pMgr->ExecuteNext();
      break;
    case FTP_EVENT_FAILED: pMgr->CloseOnError(false, false); break;
    case FTP_EVENT_DELETE_FOLDER:
      if (auto* pHead = dynamic_cast<CBtnDeleteFileFolder*>(pMgr->GetCurrentCommand())) ExpandFolder(pMgr, pHead);
      break;
    default: ZelTrace("DeleteCall unknown event"); break;
  }
}

void CBtnDeleteFileFolder::ExpandFolder(CBtnCommandStateMgr* pMgr, CBtnDeleteFileFolder* pHead) {
  CFolderItem* pFolder = pHead->GetTarget();
  if (!pFolder->IsFolder() || pFolder->GetChildCount() == 0) {
    pMgr->ExecuteNext();
    return;
  }
  // Deletes are sent by bare name, so the device must first be inside the folder. For children a,
  // b and c the queue becomes: enter, delete c, delete b, delete a, list, go up, delete the
  // folder.
  auto* pInto = new CBtnChangeFolder(pFolder, false);
  pMgr->AddCommand(pInto, pHead, true);
  CBtnFtpCommand* pFirstDelete = pInto;
  for (size_t i = 0; CFolderItem* pChild = pFolder->GetChild(i); ++i) {
    // Recursive, so a subfolder with children is expanded the same way when its turn comes, and
    // its own commands end back in this folder.
    auto* pDelete = new CBtnDeleteFileFolder(pChild, true, false);
    pMgr->AddCommand(pDelete, pInto, true);
    if (i == 0) pFirstDelete = pDelete;
  }
  // Each delete is inserted directly behind pInto, so the one made first runs last. Placing the
  // listing behind it refreshes the children only after all deletes have run.
  auto* pList = new CBtnFolderListing(pFolder, CBtnFolderListing::eThisFolder);
  pMgr->AddCommand(pList, pFirstDelete, true);
  // The folder itself can be deleted by name only from its parent.
  auto* pUp = new CBtnChangeFolder(pFolder->GetParent(), true);
  pMgr->AddCommand(pUp, pList, true);
  // Not recursive: a device that still lists children after their deletes refuses this one,
  // which ends the job instead of expanding the folder again and again.
  pMgr->AddCommand(new CBtnDeleteFileFolder(pFolder, false, false), pUp, true);
  // The expanded command sent no request of its own; the last command queued above deletes the
  // folder.
  pMgr->ExecuteNext();
}
