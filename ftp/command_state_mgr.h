// CBtnCommandStateMgr: the per-device engine that runs a remote-folder job's commands one at a
// time against its own SDK object, ends jobs after errors, aborts and stack-down notices, and
// calls the refresh hook when the queue runs empty.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ftp/command_state_mgr_link.h"
#include "ftp/file_transfer_owner.h"
#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"
#include "platform/kernel/sync.h"

class CBtnFtpCommand;
class CFileTransferDlg;
class CDeviceFolderMgr;
class CFolderItem;

inline constexpr UINT FTP_EVENT_NEXT = 10010;
inline constexpr UINT FTP_EVENT_CLOSE_ON_ERROR = 10013;
inline constexpr UINT_PTR FTP_TIMER_OPEN = 10012;   // the open time-out on an owner window
inline constexpr UINT_PTR FTP_TIMER_ABORT = 10013;  // the abort watchdog on an owner window
inline constexpr DWORD FTP_OPEN_TIMEOUT_MS = 120000;
inline constexpr DWORD FTP_ABORT_WATCHDOG_MS = 4000;
// The first status line of every job's progress window.
inline constexpr UINT IDS_FTP_PLEASE_WAIT = 11049;

class CBtnCommandStateMgr final : public ICommandStateMgr, public IFileTransferOwner {
 public:
  enum eAPP_STATE : DWORD {
    eIdle = 0,
    eFolderListing = 1,
    ePut = 2,
    eNewFolder = 3,
    eRename = 4,
    eDelete = 5,
    eGet = 6,
    eFilePrint = 8,  // a file action job prints its file
    eFileEmail = 9,  // a file action job mails its file
    eAborting = 10,
  };

  explicit CBtnCommandStateMgr(CDeviceFolderMgr* pOwner);
  ~CBtnCommandStateMgr() override;
  CBtnCommandStateMgr(const CBtnCommandStateMgr&) = delete;
  CBtnCommandStateMgr& operator=(const CBtnCommandStateMgr&) = delete;

  // Installs the factory through which every new CDeviceFolderMgr creates its manager.
  static void InstallFactory();

  // The SDK object, made (and connected) anew after a stack-down notice dropped it.
  COrvAPI* GetOrvApi();
  void ClearOrvApi();

  // ---- Queue ---------------------------------------------------------------------------
  // Takes ownership. Without pAfter appended; else just after (fInsertAfter) or before that
  // queued command, and when pAfter is not queued the command is deleted.
  void AddCommand(CBtnFtpCommand* pCmd, CBtnFtpCommand* pAfter = nullptr, bool fInsertAfter = true);
  CBtnFtpCommand* GetCurrentCommand();
  // The queued command after the head, or NULL.
  CBtnFtpCommand* GetNextCommand();
  void ClearCommands();
  bool StartExecute();
  bool ExecuteNext();
  bool SkipToClose();
  bool SkipNextListing();
  size_t GetCommandCount();

  // ---- Events and errors ---------------------------------------------------------------
  void OnFtpEvent(UINT nEvent);
  void CloseOnError(bool fQuiet, bool fRelist);
  void ResetConnection();
  bool ExecuteAbortFTPCmd();
  bool AbortAndCloseConnection();

  // ---- Prompts and message boxes: never under the manager's lock ------------------------------
  // Runs show (a modal prompt or message box) with every level of the manager's lock that the
  // calling thread holds released, so that other threads can use the manager while the user
  // answers, and takes them back afterwards. Whatever the caller goes on with must be checked
  // again afterwards: the job may have ended and its commands been deleted meanwhile.
  DWORD ShowUnlocked(const std::function<DWORD()>& show);
  // A command's prompt through ShowUnlocked: false when afterwards the command is gone or its
  // job stopped (IsJobStopped), and neither may be touched; else true with the answer.
  bool PromptForCommand(const CBtnFtpCommand& command, const std::function<DWORD()>& show, DWORD* pdwAnswer);
  // The error boxes of a failure, each recorded as the job's failure and shown over
  // GetOwnerWindow. Each returns true when the job it was shown for still runs as it was (the
  // same connection and running command); false when it changed meanwhile, and the caller
  // must then leave the job, its command and its items alone.
  // The failed result's error text.
  bool ShowError(DWORD dwCode);
  // Resource string nId (a failure's message), as ORV_ERROR_GENERAL.
  bool ShowResString(UINT nId);

  // The manager's recursive lock: taken before the owner's and the items' locks.
  LPCRITICAL_SECTION GetLock() { return &m_cs; }

  // ---- State ---------------------------------------------------------------------------
  void SetCurrentAppState(eAPP_STATE eState);
  eAPP_STATE GetCurrentAppState();
  BOOL IsFtpIdle() override;
  bool IsJobStopped();
  CFolderItem* GetCurrentFolder();
  void SetCurrentFolder(CFolderItem* pFolder);
  CDeviceFolderMgr* GetOwner() { return m_pOwner; }
  DWORD GetFtpConnection();  // the owner's connection handle
  void SetFtpConnection(DWORD hConnection);
  HWND GetOwnerWindow() override;
  void SetOwnerWindow(HWND hwnd);
  bool IsErrorBoxShown();
  void SetErrorBoxShown(bool fShown);
  bool IsRelisted();
  void SetRelisted(bool fRelisted);
  bool IsQuietFolderErrors();
  void SetQuietFolderErrors(bool fQuiet);
  DWORD GetJobTotal();
  void SetJobTotal(DWORD dwTotal);
  void AddToJobTotal(ULONGLONG ullBytes);
  bool IsAbortRequested();
  // The folder a change-folder request is stepping into (its response's folder).
  CFolderItem* GetStepFolder();
  void SetStepFolder(CFolderItem* pFolder);

  // ---- Per-job values (each job entry sets them; atomics, as SDK callbacks read them) --------
  DWORD GetFileCount() { return m_dwFileCount.load(); }
  void SetFileCount(DWORD dwCount) { m_dwFileCount.store(dwCount); }
  void AddToFileCount(DWORD dwCount) { m_dwFileCount.fetch_add(dwCount); }
  DWORD GetCurrentFileNumber() { return m_dwCurrentFileNumber.load(); }
  void SetCurrentFileNumber(DWORD dwNumber) { m_dwCurrentFileNumber.store(dwNumber); }
  void IncrementCurrentFileNumber() { m_dwCurrentFileNumber.fetch_add(1); }
  DWORD GetCurrentFileTotal() { return m_dwCurrentFileTotal.load(); }
  void SetCurrentFileTotal(DWORD dwBytes) { m_dwCurrentFileTotal.store(dwBytes); }
  DWORD GetJobBytesDone() { return m_dwJobBytesDone.load(); }
  void SetJobBytesDone(DWORD dwBytes) { m_dwJobBytesDone.store(dwBytes); }
  void AddToJobBytesDone(ULONGLONG ullBytes) {  // 32-bit like the job total: capped, not wrapped
    DWORD dwOld = m_dwJobBytesDone.load();
    while (!m_dwJobBytesDone.compare_exchange_weak(
        dwOld, static_cast<DWORD>(ullBytes >= 0xFFFFFFFFu - dwOld ? 0xFFFFFFFFu : dwOld + ullBytes))) {
    }
  }
  // Set: every further conflict of the job is replaced without asking.
  bool IsReplaceAnswer() { return m_fReplaceAnswer.load(); }
  void SetReplaceAnswer(bool fReplace) { m_fReplaceAnswer.store(fReplace); }
  // The last conflict prompt's result (0x80 added when it holds for the next conflicts).
  DWORD GetAnswerForAll() { return m_dwAnswerForAll.load(); }
  void SetAnswerForAll(DWORD dwAnswer) { m_dwAnswerForAll.store(dwAnswer); }

  // ---- Job result: 0, or the first failure of the job under way or last ended (an SDK
  // result shown, ORV_ERROR_GENERAL for an open that failed with a message, ORV_ERROR_NOT_CONNECTED
  // when the stack went down, ERROR_CANCELLED after an abort): what the refresh hook's caller
  // reads. A job entry's state change out of idle starts it at 0.
  DWORD GetJobResult() { return m_dwJobResult.load(); }
  void RecordJobFailure(DWORD dwResult) {
    DWORD dwNone = 0;
    m_dwJobResult.compare_exchange_strong(dwNone, dwResult);
  }

  // ---- Jobs (Execute...Cmd): each clears the queue, sets its state, queues its commands and
  // starts the first; true when it started.
  // nDepth: a CBtnFolderListing::EDepth; the folder's listing state becomes 1 first.
  bool ExecuteFolderListingCmd(CFolderItem* pFolder, DWORD nDepth, bool fShowProgress);
  bool ExecuteDeleteCmd(CFolderItem* pFolder, const std::vector<CFolderItem*>& items);
  bool ExecuteRenameCmd(CFolderItem* pFolder, const WString& newName);
  bool ExecuteGetFileFolderCmd(CFolderItem* pFolder, const std::vector<CFolderItem*>& items,
                               const WString& destination, bool fMove);
  bool ExecuteFileActionCmd(CFolderItem* pFolder, CFolderItem* pFile);
  // Sends the local files, then the local folders, into pTarget; fMove deletes each source
  // once the device took it. False for an empty list.
  bool ExecutePutFileFolderCmd(CFolderItem* pTarget, const std::vector<WString>& paths, bool fMove);
  // Creates name in pParent (a safe single name: false, nothing queued, otherwise).
  bool ExecuteNewFolderCmd(CFolderItem* pParent, const WString& name);
  // The name a CBtnNewFolder asked the device to create (its response records it).
  WString GetNewFolderName();
  void SetNewFolderName(const WString& name);
  // Re-list(f): queues List(f, 0) unless f's listing is cached (state 2).
  void AddRelistCommand(CFolderItem* pFolder);
  // The item's parent path, its display name, a line break and the error text (as ShowError).
  bool ShowItemError(CFolderItem* pItem, DWORD dwCode);
  // A job entry's window once StartExecute returned true: created, titled, brought to the top
  // and shown; the entry then fills its lines.
  std::shared_ptr<CFileTransferDlg> OpenJobProgressDlg(const WString& title);
  // Files left = file count - current file number + 1, when a window exists and the job total
  // is 0 (a job that counts bytes moves its bar by them instead).
  void ShowFilesLeft();

  // ---- Progress window: the job's CFileTransferDlg (ftp/file_transfer_dlg.h) or NULL --------
  // Shared: the reset that forgets it may run on another thread while a caller still uses it.
  std::shared_ptr<CFileTransferDlg> GetProgressDlg();
  void SetProgressDlg(std::shared_ptr<CFileTransferDlg> pDlg);
  // A new window for this manager, stored as its progress window (a job entry's step once
  // StartExecute returned true).
  std::shared_ptr<CFileTransferDlg> CreateProgressDlg();
  // Forgets the window without ending it.
  void ClearProgressDlg();
  // Forgets the window and ends it (a reset, the stack going down).
  void EndProgressDlg();
  void SetAbortRequested(bool fRequested);
  // A user cancel seen by the progress window: the abort runs at the next step (ExecuteNext),
  // never inside the command that updated the window, or at once from the progress callback.
  void RequestAbortAtNextStep() override { m_fAbortAtNextStep.store(true); }
  // The notify window went with the owner window: the abort, with its error box kept back.
  void AbortForClosedOwner() override;
  // The hidden window heard the stack server go down or come back.
  void CloseForStackChange() override { CloseOnError(false, false); }
  // The SDK's file-transfer progress (user data: the manager): the bar and the time-left line.
  static void OnFtpProgressCallback(void* pUserData, DWORD hConnection, DWORD dwBytesDone, DWORD dwBytesTotal,
                                    DWORD result);

  // ---- SDK callbacks (user data: the manager) ----------------------------------------------
  static void OnStackStateChangedCallback(void* pUserData, DWORD dwState);
  static void OnAbortResponse(void* pUserData, DWORD hConnection, DWORD result);
  static void OnCloseResponse(void* pUserData, DWORD hConnection, DWORD result);
  // The abort watchdog's timer procedure.
  static void OnAbortWatchdog(HWND hwnd, UINT msg, UINT_PTR id, DWORD dwTime);
  // Records this manager in the process-wide watchdog slot and starts the 4,000 ms timer.
  void StartAbortWatchdog();
  // Empties the slot when it holds this manager.
  void StopAbortWatchdog();

 private:
  // Runs the head, then each head an ExecuteNext inside Execute marked due; lock held.
  bool RunHead();
  // A message box through ShowUnlocked; true when the job it was shown for still runs as it was.
  bool ShowJobBox(const WString& text);
  // Enters the lock at a moment when no prompt is open without it (the destructor's steps).
  void EnterWithNoPromptOpen();
  COrvAPI* MakeOrvApi(BOOL fReconnect, DWORD dwTimeoutSeconds);

  CRITICAL_SECTION m_cs;
  CDeviceFolderMgr* m_pOwner;
  DWORD m_dwJobTotal = 0;
  bool m_fAbortRequested = false;
  std::vector<std::unique_ptr<CBtnFtpCommand>> m_arrCommands;
  bool m_fErrorBoxShown = false;
  CFolderItem* m_pCurrentFolder = nullptr;
  CFolderItem* m_pStepFolder = nullptr;
  eAPP_STATE m_eAppState = eIdle;
  COrvAPI* m_pOrvApi = nullptr;
  // Every SDK object made: a dropped one may still be delivering the callback that dropped
  // it, so objects are released only with the manager.
  std::vector<std::unique_ptr<COrvAPI>> m_arrOrvApis;
  bool m_fRelisted = false;
  bool m_fQuietFolderErrors = false;
  // Both belong to the thread that holds the lock: a prompt puts them aside with the lock.
  bool m_fExecuting = false;
  bool m_fRunNextPending = false;  // set by ExecuteNext inside a head's Execute
  // Prompts open without the lock; the destructor waits until none is.
  std::mutex m_promptMutex;
  std::condition_variable m_promptsClosed;
  UINT m_nOpenPrompts = 0;
  HWND m_hwndOwner = nullptr;
  std::shared_ptr<CFileTransferDlg> m_pProgressDlg;
  std::atomic<bool> m_fAbortAtNextStep{false};
  std::atomic<DWORD> m_dwFileCount{0};
  std::atomic<DWORD> m_dwCurrentFileNumber{0};
  std::atomic<DWORD> m_dwCurrentFileTotal{0};
  std::atomic<DWORD> m_dwJobBytesDone{0};
  std::atomic<bool> m_fReplaceAnswer{false};
  std::atomic<DWORD> m_dwAnswerForAll{0};
  std::atomic<DWORD> m_dwJobResult{0};
  WString m_strNewFolderName;
};
