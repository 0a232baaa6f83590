// The folder-listing job: open, change to the folder, list it to the given depth, close; with
// a progress window when the caller asks for one.
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"

namespace {
inline constexpr UINT IDS_FTP_LISTING_TITLE = 11050;
}  // namespace

bool CBtnCommandStateMgr::ExecuteFolderListingCmd(CFolderItem* pFolder, DWORD nDepth, bool fShowProgress) {
  if (pFolder == nullptr || nDepth > CBtnFolderListing::eRecursiveListed) return false;
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  ClearCommands();
  SetCurrentAppState(eFolderListing);
  // Listed but not cached until the listing's response says otherwise, so that an interrupted
  // listing is asked for again.
  pFolder->SetState(CFolderItem::eListedNotCached);
  AddCommand(new CBtnFtpOpen(pFolder));
  AddCommand(new CBtnChangeFolder(pFolder, false));
  AddCommand(new CBtnFolderListing(pFolder, static_cast<CBtnFolderListing::EDepth>(nDepth)));
  AddCommand(new CBtnFtpClose(pFolder, false));
  if (!StartExecute()) return false;
  if (!fShowProgress) return true;
  std::shared_ptr<CFileTransferDlg> pDlg = OpenJobProgressDlg(LoadResourceString(IDS_FTP_LISTING_TITLE, nullptr));
  pDlg->SetStatus1(LoadResourceString(IDS_FTP_PLEASE_WAIT, nullptr));
  CFolderItem* pParent = pFolder->GetParent();
  pDlg->SetItemPath(pParent ? pParent->GetFullPath() + pFolder->GetDisplayName() : pFolder->GetDisplayName());
  pDlg->AnimateSearch();
  return true;
}
