// The put job: open, change to the target and list it (the conflict checks need its contents),
// one put per local file and then per local folder, re-list the target and close; then the
// progress window.
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_put.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/local_files.h"

namespace {
inline constexpr UINT IDS_FTP_MOVING_TITLE = 13092;
inline constexpr UINT IDS_FTP_PROGRESS_STARTING = 11049;
}  // namespace

bool CBtnCommandStateMgr::ExecutePutFileFolderCmd(CFolderItem* pTarget, const std::vector<WString>& paths, bool fMove) {
  if (pTarget == nullptr || paths.empty()) return false;
  for (const WString& path : paths)
    if (path.empty() || path.size() >= MAX_PATH) return false;  // a put holds at most MAX_PATH - 1
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  ClearCommands();
  SetCurrentAppState(ePut);
  AddCommand(new CBtnFtpOpen(pTarget));
  AddCommand(new CBtnChangeFolder(pTarget, false));
  AddCommand(new CBtnFolderListing(pTarget, CBtnFolderListing::eThisFolder));
  SetFileCount(0);
  SetJobBytesDone(0);
  SetJobTotal(0);
  // A prompt's answer holds for the rest of its own job only.
  SetReplaceAnswer(false);
  SetAnswerForAll(0);
  std::vector<WString> files, folders;
  for (const WString& path : paths) {
    if (IsFolderPath(path.c_str(), nullptr)) {
      UINT nFiles = 0;
      std::vector<WString> below;
      ListFolderFiles(path.c_str(), below, TRUE, &nFiles);
      AddToFileCount(nFiles);
      AddToJobTotal(GetFolderSize(path.c_str()));
      folders.push_back(path);
    } else {
      AddToFileCount(1);
      AddToJobTotal(GetLocalFileSize(path.c_str()));
      files.push_back(path);
    }
  }
  for (const WString& path : files) AddCommand(new CBtnFilePut(pTarget, path, false, fMove));
  for (const WString& path : folders) AddCommand(new CBtnFilePut(pTarget, path, false, fMove));
  AddRelistCommand(pTarget);
  AddCommand(new CBtnFtpClose(pTarget, false));
  SetCurrentFileNumber(1);
  const bool fStarted = StartExecute();
  ZelTrace("CBtnCommandStateMgr::ExecutePutFileFolderCmd started=%d", fStarted ? 1 : 0);
  if (!fStarted) return false;
  const std::shared_ptr<CFileTransferDlg> pDlg = CreateProgressDlg();
  if (fMove) pDlg->SetWindowTextW(LoadResourceString(IDS_FTP_MOVING_TITLE, u"Moving ..."));
  pDlg->BringWindowToTop();
  pDlg->ShowWindow();
  pDlg->SetDestination(pTarget->GetFullPath());
  pDlg->SetFileCount(GetFileCount());
  // The window takes its files-left value once its dialog runs.
  pDlg->AnimateSearch();
  pDlg->SetProgressStatus(GetFileCount());
  pDlg->SetItemPath(files.empty() ? folders.front() : files.front());
  WString status;
  if (LoadResString(status, IDS_FTP_PROGRESS_STARTING, nullptr)) pDlg->SetStatus1(status);
  return true;
}
