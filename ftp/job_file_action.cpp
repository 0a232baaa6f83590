// The file-action job: the remote file is fetched into the local copy folder (an older copy
// replaced without asking), the connection closed, and the copy opened, printed or mailed as
// the application state the caller set says.
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_actions.h"
#include "ftp/file_get.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"

bool CBtnCommandStateMgr::ExecuteFileActionCmd(CFolderItem* pFolder, CFolderItem* pFile) {
  if (pFolder == nullptr || pFile == nullptr || pFile->IsFolder()) return false;
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  const WString copyFolder = pBridge ? pBridge->GetLocalCopyFolder() : WString();
  // Without a copy folder the fetch would wait for one the shell never names.
  if (copyFolder.empty()) return false;
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  const eAPP_STATE eState = GetCurrentAppState();
  ClearCommands();
  SetReplaceAnswer(false);
  SetAnswerForAll(0);
  AddCommand(new CBtnFtpOpen(pFolder));
  AddCommand(new CBtnChangeFolder(pFolder, false));
  AddCommand(new CBtnFileGet(pFile, copyFolder, true, false));
  AddCommand(new CBtnFtpClose(pFolder, false));
  if (eState == eFilePrint) AddCommand(new CBtnFilePrint(pFile));
  else if (eState == eFileEmail) AddCommand(new CBtnFileEmail(pFile));
  else AddCommand(new CBtnFileOpen(pFile));
  SetJobBytesDone(0);
  SetJobTotal(0);
  AddToJobTotal(static_cast<DWORD>(pFile->GetSize()));
  SetFileCount(1);
  SetCurrentFileNumber(1);
  const bool fStarted = StartExecute();
  ZelTrace("CBtnCommandStateMgr::ExecuteFileActionCmd started=%d", fStarted ? 1 : 0);
  if (!fStarted) return false;
  std::shared_ptr<CFileTransferDlg> pDlg = OpenJobProgressDlg(WString());
  pDlg->SetDestination(copyFolder);
  pDlg->SetItemPath(pFolder->GetFullPath() + pFile->GetDisplayName());
  pDlg->AnimateSearch();
  pDlg->SetStatus1(LoadResourceString(IDS_FTP_PLEASE_WAIT, nullptr));
  return true;
}
