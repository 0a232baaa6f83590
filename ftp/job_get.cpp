// The get job: open, change to the folder, list and count each folder item, fetch the file
// items and then the folder items into the destination, re-list the folder and close.
#include "config/general_settings.h"
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_count_command.h"
#include "ftp/file_get.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"
#include "platform/registry/registry.h"

namespace {
inline constexpr UINT IDS_FTP_GET_DISABLED = 14915;
inline constexpr UINT IDS_FTP_MOVING_TITLE = 13092;

// The machine's general settings forbid fetching ("FtpGet" 0); settings that cannot be read
// forbid nothing.
bool IsGetDisabled() {
  CBTGeneralCfg general;
  general.SetBaseKey(HKEY_LOCAL_MACHINE);
  return general.Read() == ERROR_SUCCESS && general.m_dwFtpGet == 0;
}
}  // namespace

bool CBtnCommandStateMgr::ExecuteGetFileFolderCmd(CFolderItem* pFolder, const std::vector<CFolderItem*>& items,
                                                  const WString& destination, bool fMove) {
  ZelTrace("ExecuteGetFileFolderCmd %ls", destination.c_str());
  if (IsGetDisabled()) {
    if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) pBridge->BtMessageBox(nullptr, pBridge->LoadResString(IDS_FTP_GET_DISABLED));
    return false;
  }
  if (pFolder == nullptr || items.empty()) return false;
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  ClearCommands();
  SetCurrentAppState(eGet);
  SetFileCount(0);
  SetJobBytesDone(0);
  SetJobTotal(0);
  // A prompt's answer holds for the rest of its own job only.
  SetReplaceAnswer(false);
  SetAnswerForAll(0);
  AddCommand(new CBtnFtpOpen(pFolder));
  AddCommand(new CBtnChangeFolder(pFolder, false));
  for (CFolderItem* pItem : items) {
    if (!pItem->IsFolder()) continue;
    AddCommand(new CBtnChangeFolder(pItem, false));
    AddCommand(new CBtnFolderListing(pItem, CBtnFolderListing::eRecursive));
    AddCommand(new CBtnGetFileCount(pItem));
    AddCommand(new CBtnChangeFolder(pFolder, false));
  }
  for (CFolderItem* pItem : items) {
    if (pItem->IsFolder()) continue;
    AddCommand(new CBtnFileGet(pItem, destination, false, fMove));
    AddToFileCount(1);
    AddToJobTotal(static_cast<DWORD>(pItem->GetSize()));
  }
  for (CFolderItem* pItem : items)
    if (pItem->IsFolder()) AddCommand(new CBtnFileGet(pItem, destination, false, fMove));
  AddRelistCommand(pFolder);
  AddCommand(new CBtnFtpClose(pFolder, false));
  SetCurrentFileNumber(1);
  const bool fStarted = StartExecute();
  ZelTrace("CBtnCommandStateMgr::ExecuteGetFileFolderCmd started=%d", fStarted ? 1 : 0);
  if (!fStarted) return false;
  std::shared_ptr<CFileTransferDlg> pDlg =
      OpenJobProgressDlg(fMove ? LoadResourceString(IDS_FTP_MOVING_TITLE, u"Moving ...") : WString());
  pDlg->SetDestination(destination);
  pDlg->SetItemPath(pFolder->GetFullPath() + items.front()->GetDisplayName());
  pDlg->AnimateSearch();
  pDlg->SetStatus1(LoadResourceString(IDS_FTP_PLEASE_WAIT, nullptr));
  return true;
}
