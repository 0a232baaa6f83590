// The delete job: open, change to the folder, list and count each folder item so that the
// progress knows its files, delete every item, re-list the folder and close.
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/delete_command.h"
#include "ftp/file_count_command.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"

namespace {
inline constexpr UINT IDS_FTP_DELETE_TITLE = 11229;
}  // namespace

bool CBtnCommandStateMgr::ExecuteDeleteCmd(CFolderItem* pFolder, const std::vector<CFolderItem*>& items) {
  if (pFolder == nullptr || items.empty()) return false;
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  ClearCommands();
  SetCurrentAppState(eDelete);
  AddCommand(new CBtnFtpOpen(pFolder));
  AddCommand(new CBtnChangeFolder(pFolder, false));
  for (CFolderItem* pItem : items) {
    if (pItem->IsFolder()) {
      AddCommand(new CBtnChangeFolder(pItem, false));
      AddCommand(new CBtnFolderListing(pItem, CBtnFolderListing::eRecursive));
      AddCommand(new CBtnGetFileCount(pItem));
      AddCommand(new CBtnChangeFolder(pFolder, false));
    }
    AddCommand(new CBtnDeleteFileFolder(pItem, pItem->IsFolder() != FALSE, false));
  }
  AddRelistCommand(pFolder);
  AddCommand(new CBtnFtpClose(pFolder, false));
  // The items themselves count; the folders' contents are added as they are counted.
  SetFileCount(static_cast<DWORD>(items.size()));
  SetCurrentFileNumber(1);
  SetJobBytesDone(0);
  SetJobTotal(0);
  const bool fStarted = StartExecute();
  ZelTrace("CBtnCommandStateMgr::ExecuteDeleteCmd started=%d", fStarted ? 1 : 0);
  if (!fStarted) return false;
  std::shared_ptr<CFileTransferDlg> pDlg = OpenJobProgressDlg(LoadResourceString(IDS_FTP_DELETE_TITLE, nullptr));
  pDlg->AnimateDelete();
  pDlg->SetStatus1(LoadResourceString(IDS_FTP_PLEASE_WAIT, nullptr));
  pDlg->SetItemPath(pFolder->GetFullPath() + items.front()->GetDisplayName());
  return true;
}
