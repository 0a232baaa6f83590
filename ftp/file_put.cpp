// CBtnFilePut: the conflict checks and prompts, the send, the put response and the put events.
#include "ftp/file_put.h"

#include "core/lock.h"
#include "core/res_string.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_get.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/folder_replace_dlg.h"
#include "ftp/local_files.h"
#include "ftp/obex_time.h"
#include "ftp/replace_prompt.h"
#include "ftp/shell_delete_command.h"
#include "platform/base/win_error.h"
#include "platform/file/crt_path.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_ops.h"
#include "platform/text/format.h"

namespace {

// The name and extension of the path's last component ("" when it has none).
WString RemoteNameOf(const WString& path) {
  WCHAR szName[_MAX_FNAME] = {};
  WCHAR szExt[_MAX_EXT] = {};
  // The null buffers of size 0 leave out drive and folder, so "C:\docs\a.txt" gives "a.txt". A
  // name or extension too long for its buffer makes the call fail, and Execute turns the empty
  // result into ERROR_INVALID_NAME.
  if (_wsplitpath_s(path.c_str(), nullptr, 0, nullptr, 0, szName, _MAX_FNAME, szExt, _MAX_EXT) != 0) return {};
  return WString(szName) + szExt;
}

// The pattern with its first two "%d" replaced by the numbers (a resource text is never used
// as a format).
WString FillCounts(WString pattern, DWORD dwFirst, DWORD dwSecond) {
  for (DWORD dwValue : {dwFirst, dwSecond}) {
    // Each search starts at the front again, which works because the digits put in hold no "%d":
    // "%d of %d" with 3 and 7 becomes "3 of 7". A text with fewer placeholders keeps what was
    // filled so far.
    const size_t nAt = pattern.find(u"%d");
    if (nAt == WString::npos) break;
    pattern.replace(nAt, 2, zel::text::FormatW(u"%u", dwValue));
  }
  return pattern;
}

// Files still to send, shown when the job has no byte total.
void ShowFilesLeft(CBtnCommandStateMgr* pMgr) {
  auto pDlg = pMgr->GetProgressDlg();
  if (!pDlg || pMgr->GetJobTotal() != 0) return;
  // The file being sent still counts as left: with 5 files, number 2 gives 5 - 2 + 1 = 4.
  pDlg->SetProgressStatus(static_cast<double>(pMgr->GetFileCount()) - pMgr->GetCurrentFileNumber() + 1);
}

// Without this, "C:\docs\" would give RemoteNameOf and ExpandFolder an empty last component. A
// path of one character stays as it is, so a lone "\" survives.
WString StripTrailingSeparators(WString path) {
  while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

}  // namespace

// Both paths start equal: m_localPath is declared first, so it is already stripped when
// m_sourcePath copies it. MakeDuplicate later changes m_localPath alone, so a move still deletes
// the user's own file and not the copy.
CBtnFilePut::CBtnFilePut(CFolderItem* pTarget, const WString& localPath, bool fSkipExisting, bool fMove)
    : CBtnFtpCommand(pTarget),
      m_localPath(StripTrailingSeparators(localPath)),
      m_sourcePath(m_localPath),
      m_fSkipExisting(fSkipExisting ? 1 : 0),
      m_fMove(fMove ? 1 : 0) {}

CBtnFilePut::~CBtnFilePut() {
  if (!m_duplicatePath.empty() && !DeleteFileW(m_duplicatePath.c_str()))
    ZelTrace("FtpPutFile DeleteFile(%ls) is failed 0x%x", m_duplicatePath.c_str(), GetLastError());
}

bool CBtnFilePut::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  if (pMgr->GetFtpConnection() == 0) {
    pMgr->CloseOnError(true, false);
    return false;
  }
  if (!m_pTarget) m_pTarget = pMgr->GetCurrentFolder();
  ZelTrace("FtpPutFile begin %ls", m_localPath.c_str());
  const WString remoteName = RemoteNameOf(m_localPath);
  CFolderItem* pFolder = pMgr->GetCurrentFolder();
  if (remoteName.empty() || !m_pTarget || !pFolder) {
    ZelTrace("FtpPutFile no name or folder for %ls", m_localPath.c_str());
    if (pMgr->ShowError(ERROR_INVALID_NAME)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return false;
  }
  CFolderItem* pExisting = pFolder->FindChildByName(remoteName);
  const bool fFolder = IsFolderPath(m_localPath.c_str(), nullptr) != FALSE;
  if (!pExisting || pMgr->IsReplaceAnswer()) {
    if (fFolder) {
      OnEvent(pMgr, FTP_EVENT_PUT_FOLDER);
      return true;
    }
    return Send();
  }
  if (fFolder) return AskFolder(remoteName);
  const DWORD dwAnswer = pMgr->GetAnswerForAll();
  if (m_fSkipExisting || dwAnswer == (REPLACE_PROMPT_SKIP | REPLACE_PROMPT_FOR_ALL)) {
    OnEvent(pMgr, FTP_EVENT_PUT_SKIPPED);
    return true;
  }
  return AskFile(pFolder, pExisting, remoteName);
}

bool CBtnFilePut::AskFolder(const WString& remoteName) {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  CBtnFolderReplaceDlg dialog(LoadResourceString(IDS_FTP_FOLDER_REPLACE, u"This folder already exists: ") + remoteName,
                              pMgr->GetOwnerWindow());
  DWORD dwResult = 0;
  // Another thread may have ended the job and deleted this put while the dialog was open.
  if (!pMgr->PromptForCommand(*this, [&] { return dialog.DoModal(); }, &dwResult)) return true;
  switch (dwResult) {
    case CBtnFolderReplaceDlg::eMergeKeep:
      m_fSkipExisting = 1;
      OnEvent(pMgr, FTP_EVENT_PUT_FOLDER);
      return true;
    case CBtnFolderReplaceDlg::eMergeReplace:
      pMgr->SetReplaceAnswer(true);
      m_fSkipExisting = 1;
      OnEvent(pMgr, FTP_EVENT_PUT_FOLDER);
      return true;
    case CBtnFolderReplaceDlg::eSkipFolder: OnEvent(pMgr, FTP_EVENT_PUT_SKIPPED); return true;
    default:  // cancel: on to the close
      pMgr->RecordJobFailure(ERROR_CANCELLED);
      OnEvent(pMgr, FTP_EVENT_NEXT);
      return true;
  }
}

bool CBtnFilePut::AskFile(CFolderItem* pFolder, CFolderItem* pExisting, const WString& remoteName) {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  WString newName, copyPath;
  PrepareDuplicate(pFolder, remoteName, &newName, &copyPath);
  if (!copyPath.empty() && pMgr->GetAnswerForAll() == (REPLACE_PROMPT_KEEP_BOTH | REPLACE_PROMPT_FOR_ALL)) {
    if (MakeDuplicate(copyPath)) return Send();
    newName.clear();
  }
  for (;;) {
    // Made before the prompt: while it is open, the item and this put may go.
    const ReplacePromptRequest request = MakePutReplaceRequest(pMgr->GetOwnerWindow(), m_localPath, pExisting, newName,
                                                               pMgr->GetFileCount(), m_fMove != 0);
    DWORD dwResult = 0;
    if (!pMgr->PromptForCommand(*this, [&] { return ShowReplacePrompt(request); }, &dwResult)) return true;
    if ((dwResult & ~REPLACE_PROMPT_FOR_ALL) == REPLACE_PROMPT_KEEP_BOTH && !MakeDuplicate(copyPath)) {
      newName.clear();  // asked again without the keep-both choice
      continue;
    }
    pMgr->SetAnswerForAll(dwResult);
    switch (dwResult) {
      case REPLACE_PROMPT_CANCEL:
        pMgr->RecordJobFailure(ERROR_CANCELLED);
        OnEvent(pMgr, FTP_EVENT_NEXT);
        return true;
      case REPLACE_PROMPT_REPLACE | REPLACE_PROMPT_FOR_ALL: pMgr->SetReplaceAnswer(true); return Send();
      case REPLACE_PROMPT_REPLACE:
      case REPLACE_PROMPT_KEEP_BOTH:
      case REPLACE_PROMPT_KEEP_BOTH | REPLACE_PROMPT_FOR_ALL: return Send();
      case REPLACE_PROMPT_FAILED:
        // A prompt that could not be shown never replaces: the file stays unsent and the job
        // reports it.
        pMgr->RecordJobFailure(ORV_ERROR_GENERAL);
        OnEvent(pMgr, FTP_EVENT_PUT_SKIPPED);
        return true;
      default: OnEvent(pMgr, FTP_EVENT_PUT_SKIPPED); return true;  // 2 and 0x82
    }
  }
}

bool CBtnFilePut::Send() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  COrvAPI* pApi = pMgr->GetOrvApi();
  OrvRc rc = pApi->SetOnFtpPutResponseCallback(&OnPutResponse, pMgr);
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpProgressCallback(&CBtnCommandStateMgr::OnFtpProgressCallback, pMgr);
  if (rc != ORV_SUCCESS) {
    if (pMgr->ShowError(rc)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return false;
  }
  ULONGLONG ullSize = 0;
  QueryLocalFileSize(m_localPath, &ullSize);
  pMgr->SetCurrentFileTotal(static_cast<DWORD>(ullSize));
  if (auto pDlg = pMgr->GetProgressDlg()) {
    pDlg->AnimateCopy();
    pDlg->SetItemPath(m_localPath);
  }
  ShowFilesLeft(pMgr);
  ZelTrace("FtpPutFile %ls", m_localPath.c_str());
  rc = pApi->FtpPutFile(pMgr->GetFtpConnection(), m_localPath.c_str());
  if (rc != ORV_SUCCESS) {
    if (pMgr->ShowError(rc)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return false;
  }
  if (auto pDlg = pMgr->GetProgressDlg()) {
    const DWORD dwNumber = pMgr->GetCurrentFileNumber(), dwCount = pMgr->GetFileCount();
    WString status;
    if (LoadResString(status, IDS_FTP_FILE_STATUS, nullptr)) {
      status = FillCounts(status, dwNumber, dwCount);
    } else {
      LoadResString(status, IDS_FTP_PUT_SENDING, nullptr);
      status += m_localPath;
      WString count;
      if (LoadResString(count, IDS_FTP_PUT_COUNT, nullptr)) status += FillCounts(count, dwNumber, dwCount);
    }
    pDlg->SetStatus1(status);
  }
  return true;
}

void CBtnFilePut::OnPutResponse(void* pUserData, DWORD hConnection, DWORD result, LPCWSTR pszName) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  // A put that an abort cleared away has no answer to give: the abort ends the job.
  auto* pHead = dynamic_cast<CBtnFilePut*>(pMgr->GetCurrentCommand());
  if (!pHead) return;
  if (result != ORV_SUCCESS) {
    // Only a file the device took is recorded (and, when moving, deleted locally).
    if (pMgr->ShowError(result)) OnEvent(pMgr, FTP_EVENT_FAILED);
    return;
  }
  ULONGLONG ullSize = 0;
  QueryLocalFileSize(pHead->GetLocalPath(), &ullSize);
  WString name = pszName ? WString(pszName) : WString();
  if (name.empty()) name = RemoteNameOf(pHead->GetLocalPath());
  if (CFolderItem* pFolder = pHead->GetTarget()) {
    if (!pFolder->RecordChild(name, FALSE, static_cast<DWORD>(ullSize), CurrentObexTime()))
      ZelTrace("FtpPutFile response name %ls left out of the tree", name.c_str());
  }
  pMgr->AddToJobBytesDone(ullSize);
  OnEvent(pMgr, FTP_EVENT_PUT_DONE);
}

void CBtnFilePut::NextFile(CBtnCommandStateMgr* pMgr) {
  // Counted up before the display, so the finished or skipped file no longer counts as left.
  pMgr->IncrementCurrentFileNumber();
  ShowFilesLeft(pMgr);
  pMgr->ExecuteNext();
}

void CBtnFilePut::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  cLock lock(pMgr->GetLock());
  lock.Lock();
  // Null when an abort has cleared the put or another command is current. The done and folder
  // events then do nothing, since both need the put's paths and flags; the others work on the
  // manager alone.
  auto* pHead = dynamic_cast<CBtnFilePut*>(pMgr->GetCurrentCommand());
  switch (nEvent) {
    case FTP_EVENT_PUT_DONE:
      ZelTrace("PutCall FTP_PUT_CALL");
      if (!pHead) break;
      // Queued behind this put before NextFile runs the next command, so the delete is already in
      // place by then. It comes from the done event alone, so a skipped or failed file keeps its
      // local original.
      if (pHead->IsMove()) pMgr->AddCommand(new CBtnShellDeleteFileFolder(pHead->GetSourcePath()), pHead, true);
      NextFile(pMgr);
      break;
    case FTP_EVENT_NEXT:
      ZelTrace("PutCall FTP_CLOSE_CALL");
      pMgr->SkipToClose();
      break;
    case FTP_EVENT_FAILED:
      ZelTrace("PutCall FTP_CLOSE_ON_ERR_CALL");
      pMgr->CloseOnError(false, false);
      break;
    case FTP_EVENT_PUT_FOLDER:
      ZelTrace("PutCall FTP_PUT_FOLDER");
      if (pHead) ExpandFolder(pMgr, pHead);
      break;
    case FTP_EVENT_PUT_SKIPPED:
      ZelTrace("PutCall FTP_SKIP_PUT_CALL");
      NextFile(pMgr);
      break;
    default: ZelTrace("PutCall unknown event"); break;
  }
}

BOOL QueryLocalFileSize(const WString& path, ULONGLONG* pullSize) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // On failure *pullSize is left untouched, so callers set it to 0 beforehand. The size comes in
  // two halves: high 1 and low 0 make 4294967296 bytes.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return FALSE;
  *pullSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return TRUE;
}

ReplacePromptRequest MakePutReplaceRequest(HWND hwndParent, const WString& localPath, CFolderItem* pExisting,
                                           const WString& newName, DWORD dwFileCount, bool fMove) {
  ReplacePromptRequest request;
  request.hwndParent = hwndParent;
  request.destination = DescribeRemoteFile(pExisting);
  request.source = DescribeLocalFile(localPath);
  request.newName = newName;
  request.dwFileCount = dwFileCount;
  request.fMove = fMove;
  return request;
}
