// What several job entries and their commands share: the Re-list step (a folder whose
// listing is cached keeps it, as the commands that change it update the tree themselves)
// and the job's progress window.
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"

void CBtnCommandStateMgr::AddRelistCommand(CFolderItem* pFolder) {
  if (pFolder->GetState() != CFolderItem::eListedCached)
    AddCommand(new CBtnFolderListing(pFolder, CBtnFolderListing::eThisFolder));
}

std::shared_ptr<CFileTransferDlg> CBtnCommandStateMgr::OpenJobProgressDlg(const WString& title) {
  std::shared_ptr<CFileTransferDlg> pDlg = CreateProgressDlg();
  pDlg->SetWindowTextW(title);
  pDlg->BringWindowToTop();
  pDlg->ShowWindow();
  return pDlg;
}

void CBtnCommandStateMgr::ShowFilesLeft() {
  std::shared_ptr<CFileTransferDlg> pDlg = GetProgressDlg();
  if (!pDlg || GetJobTotal() != 0) return;
  pDlg->SetProgressStatus(static_cast<double>(GetFileCount()) - GetCurrentFileNumber() + 1);
}
