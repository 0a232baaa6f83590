// CBtnFileGet: the fetch of one remote file, its response, and the get events.
#include "ftp/file_get.h"

#include <utility>

#include "core/lock.h"
#include "core/res_string.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/delete_command.h"
#include "ftp/file_get_local_path.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/folder_replace_dlg.h"
#include "ftp/ftp_apps_link.h"
#include "ftp/local_files.h"
#include "ftp/part_file.h"
#include "ftp/replace_prompt.h"
#include "platform/base/win_error.h"
#include "platform/text/format.h"

CBtnFileGet::CBtnFileGet(CFolderItem* pTarget, const WString& destination, bool fSkipExisting, bool fMove)
    : CBtnFtpCommand(pTarget), m_fSkipExisting(fSkipExisting ? 1 : 0), m_destination(destination),
      m_fMove(fMove ? 1 : 0) {}

CBtnFileGet::~CBtnFileGet() {
  CancelCopyFolderWait();  // a deleted command's wait must not fire
  DiscardFetch();  // deleted before its response came: an abort, an error, the stack going down
}

bool CBtnFileGet::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  if (pMgr->GetFtpConnection() == 0 || !m_pTarget) {
    pMgr->CloseOnError(true, false);
    return false;
  }
  if (m_destination.empty()) {
    m_destination = GetBtnCopyPath();
    if (m_destination.empty()) {
      if (WaitForCopyFolder()) return true;
      ZelTrace("CBtnFileGet::Execute cannot wait for the copy folder");
      pMgr->CloseOnError(false, false);
      return false;
    }
    ResetCopyFolderWait();
  }
  const WString name = m_pTarget->GetDisplayName();
  WString localPath;
  if (!MakeLocalItemPath(m_destination, name, &localPath)) {
    // A device's name that is no plain file name never reaches the local file system: the
    // item is skipped and the job reports it.
    if (pMgr->ShowItemError(m_pTarget, ERROR_INVALID_NAME)) OnEvent(pMgr, FTP_EVENT_GET_SKIPPED);
    return true;
  }
  if (CheckLocalConflict(localPath) == Conflict::eHandled) return true;
  if (m_pTarget->IsFolder()) {
    OnEvent(pMgr, FTP_EVENT_GET_FOLDER);
    return true;
  }
  return StartFetch(localPath);
}

CBtnFileGet::Conflict CBtnFileGet::CheckLocalConflict(const WString& localPath) {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  const WString name = m_pTarget->GetDisplayName();
  // A standing replace answer ends the check before the disk is searched, for files and folders
  // alike.
  if (pMgr->IsReplaceAnswer() || !FindLocalFile(m_destination, name)) return Conflict::eGoOn;
  // Folders are asked about before the skip-for-all answer is looked at, so that answer settles
  // files only.
  if (m_pTarget->IsFolder()) return AskFolder(name);
  // Keeping is tested before m_fSkipExisting, so it wins when a child get inherited both flags:
  // with both at 1 and no standing replace answer, an existing file is skipped.
  if (m_fKeepExisting) {
    OnEvent(pMgr, FTP_EVENT_GET_SKIPPED);
    return Conflict::eHandled;
  }
  if (m_fSkipExisting) return Conflict::eGoOn;
  if (pMgr->GetAnswerForAll() == (REPLACE_PROMPT_SKIP | REPLACE_PROMPT_FOR_ALL)) {
    OnEvent(pMgr, FTP_EVENT_GET_SKIPPED);
    return Conflict::eHandled;
  }
  return AskFile(localPath);
}

CBtnFileGet::Conflict CBtnFileGet::AskFolder(const WString& name) {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  CBtnFolderReplaceDlg dialog(LoadResourceString(IDS_FTP_FOLDER_REPLACE, u"This folder already exists: ") + name,
                              pMgr->GetOwnerWindow());
  DWORD dwResult = 0;
  // Another thread may have ended the job and deleted this get while the dialog was open.
  if (!pMgr->PromptForCommand(*this, [&] { return dialog.DoModal(); }, &dwResult)) return Conflict::eHandled;
  switch (dwResult) {
    case CBtnFolderReplaceDlg::eMergeKeep:  // the folder's existing local files stay as they are
      m_fKeepExisting = 1;
      return Conflict::eGoOn;
    case CBtnFolderReplaceDlg::eMergeReplace:
      pMgr->SetReplaceAnswer(true);
      m_fSkipExisting = 1;
      m_fKeepExisting = 0;
      return Conflict::eGoOn;
    case CBtnFolderReplaceDlg::eSkipFolder: OnEvent(pMgr, FTP_EVENT_GET_SKIPPED); return Conflict::eHandled;
    default:
      pMgr->RecordJobFailure(ERROR_CANCELLED);
      OnEvent(pMgr, FTP_EVENT_NEXT);
      return Conflict::eHandled;
  }
}

CBtnFileGet::Conflict CBtnFileGet::AskFile(const WString& localPath) {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  // The fetch twin of the send's prompt: the local file is the one that would be replaced.
  ReplacePromptRequest request;
  request.hwndParent = pMgr->GetOwnerWindow();
  request.destination = DescribeLocalFile(localPath);
  request.source = DescribeRemoteFile(m_pTarget);
  request.dwFileCount = pMgr->GetFileCount();
  request.fMove = m_fMove != 0;
  DWORD dwResult = 0;
  if (!pMgr->PromptForCommand(*this, [&] { return ShowReplacePrompt(request); }, &dwResult)) return Conflict::eHandled;
  pMgr->SetAnswerForAll(dwResult);
  switch (dwResult) {
    case REPLACE_PROMPT_REPLACE: return Conflict::eGoOn;
    case REPLACE_PROMPT_REPLACE | REPLACE_PROMPT_FOR_ALL: pMgr->SetReplaceAnswer(true); return Conflict::eGoOn;
    case REPLACE_PROMPT_CANCEL:
      pMgr->RecordJobFailure(ERROR_CANCELLED);
      OnEvent(pMgr, FTP_EVENT_NEXT);
      return Conflict::eHandled;
    case REPLACE_PROMPT_FAILED:
      // A prompt that could not be shown never replaces: the local file stays and the job
      // reports the file it did not fetch.
      pMgr->RecordJobFailure(ORV_ERROR_GENERAL);
      OnEvent(pMgr, FTP_EVENT_GET_SKIPPED);
      return Conflict::eHandled;
    default:  // leave the local file
      OnEvent(pMgr, FTP_EVENT_GET_SKIPPED);
      return Conflict::eHandled;
  }
}

bool CBtnFileGet::StartFetch(const WString& localPath) {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  WString partPath;
  if (const DWORD dwError = CreatePartFile(localPath, &partPath); dwError != ERROR_SUCCESS) {
    if (pMgr->ShowItemError(m_pTarget, dwError)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return false;
  }
  m_localPath = localPath;
  m_partPath = partPath;
  COrvAPI* pApi = pMgr->GetOrvApi();
  OrvRc rc = pApi->SetOnFtpGetResponseCallback(&OnGetResponse, pMgr);
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  pMgr->SetCurrentFileTotal(static_cast<DWORD>(m_pTarget->GetSize()));
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpProgressCallback(&CBtnCommandStateMgr::OnFtpProgressCallback, pMgr);
  // The SDK writes the file the path names: the local name is ours, never the device's text.
  if (rc == ORV_SUCCESS) rc = pApi->FtpGetFile(pMgr->GetFtpConnection(), m_pTarget->GetDisplayNameW(), partPath.c_str());
  if (rc != ORV_SUCCESS) {
    DiscardFetch();
    if (pMgr->ShowError(rc)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return false;
  }
  if (std::shared_ptr<CFileTransferDlg> pDlg = pMgr->GetProgressDlg()) {
    pDlg->SetFileCount(pMgr->GetFileCount());
    pDlg->AnimateCopy();
    pDlg->SetDestination(m_destination);
    CFolderItem* pFolder = pMgr->GetCurrentFolder();
    pDlg->SetItemPath((pFolder ? pFolder->GetFullPath() : WString()) + m_pTarget->GetDisplayName());
    pMgr->ShowFilesLeft();
    const WString status = LoadResourceString(IDS_FTP_FILE_STATUS, nullptr);
    pDlg->SetStatus1(zel::text::FormatW(status.c_str(), pMgr->GetCurrentFileNumber(), pMgr->GetFileCount()));
  }
  return true;
}

void CBtnFileGet::OnGetResponse(void* pUserData, DWORD hConnection, DWORD result, LPCWSTR) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  auto* pHead = dynamic_cast<CBtnFileGet*>(pMgr->GetCurrentCommand());
  if (!pHead) return;
  if (result == ORV_SUCCESS) result = pHead->CommitFetch();
  if (result == ORV_SUCCESS) {
    OnEvent(pMgr, FTP_EVENT_GET_DONE);
    return;
  }
  pHead->DiscardFetch();
  if (pMgr->ShowItemError(pHead->GetTarget(), result)) OnEvent(pMgr, FTP_EVENT_FAILED);
}

DWORD CBtnFileGet::CommitFetch() {
  if (m_partPath.empty()) return ERROR_FILE_NOT_FOUND;  // no fetch of this command is under way
  const WString partPath = std::exchange(m_partPath, WString());
  return CommitPartFile(partPath, m_localPath);
}

void CBtnFileGet::DiscardFetch() {
  if (!m_partPath.empty()) DiscardPartFile(std::exchange(m_partPath, WString()));
}

void CBtnFileGet::NextFile(CBtnCommandStateMgr* pMgr) {
  // Skipped items are counted as well as fetched ones, which keeps the file number in step with
  // the job's total.
  pMgr->IncrementCurrentFileNumber();
  pMgr->ShowFilesLeft();
  pMgr->ExecuteNext();
}

void CBtnFileGet::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  cLock lock(pMgr->GetLock());
  lock.Lock();
  ZelTrace("GetCall %u", nEvent);
  // Null when the current command is not a get. The get-specific events then do nothing, while the
  // closing events act regardless.
  auto* pHead = dynamic_cast<CBtnFileGet*>(pMgr->GetCurrentCommand());
  switch (nEvent) {
    case FTP_EVENT_NEXT: pMgr->SkipToClose(); break;
    case FTP_EVENT_FAILED:
    case FTP_EVENT_CLOSE_ON_ERROR: pMgr->CloseOnError(false, false); break;
    case FTP_EVENT_GET_DONE:
      if (!pHead) break;
      // The remote item is deleted only after its fetch succeeded. The delete is placed relative
      // to the current get, so it must be queued before NextFile moves on.
      if (pHead->IsMove()) pMgr->AddCommand(new CBtnDeleteFileFolder(pHead->GetTarget(), false, false), pHead, true);
      pMgr->AddToJobBytesDone(pHead->GetTarget()->GetSize());
      NextFile(pMgr);
      break;
    case FTP_EVENT_GET_RETRY:
      if (pHead) pMgr->StartExecute();
      break;
    case FTP_EVENT_GET_FOLDER:
      if (pHead) ExpandFolder(pMgr, pHead);
      break;
    case FTP_EVENT_GET_SKIPPED:
      if (!pHead) break;
      // A skipped file's size counts as done, so the job's byte progress can still reach its
      // total.
      pMgr->AddToJobBytesDone(pHead->GetTarget()->GetSize());
      NextFile(pMgr);
      break;
    default: ZelTrace("GetCall unknown event"); break;
  }
}
