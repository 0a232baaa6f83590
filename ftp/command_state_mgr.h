// CBtnCommandStateMgr: the per-device engine that runs a remote-folder job's commands one at a
// time against its own SDK object, ends jobs after errors, aborts and stack-down notices, and
// calls the refresh hook when the queue runs empty.
#pragma once

#include <memory>
#include <vector>

#include "ftp/command_state_mgr_link.h"
#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"
#include "platform/kernel/sync.h"

class CBtnFtpCommand;
class CDeviceFolderMgr;
class CFolderItem;

inline constexpr UINT FTP_EVENT_NEXT = 10010;
inline constexpr UINT FTP_EVENT_CLOSE_ON_ERROR = 10013;
inline constexpr UINT_PTR FTP_TIMER_OPEN = 10012;   // the open time-out on an owner window
inline constexpr UINT_PTR FTP_TIMER_ABORT = 10013;  // the abort watchdog on an owner window
inline constexpr DWORD FTP_OPEN_TIMEOUT_MS = 120000;
inline constexpr DWORD FTP_ABORT_WATCHDOG_MS = 4000;

class CBtnCommandStateMgr final : public ICommandStateMgr {
 public:
  enum eAPP_STATE : DWORD {
    eIdle = 0,
    eFolderListing = 1,
    ePut = 2,
    eNewFolder = 3,
    eRename = 4,
    eDelete = 5,
    eGet = 6,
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
  // The failed result's error text in a message box over GetOwnerWindow.
  void ShowError(DWORD dwCode);
  // Resource string nId in a message box over GetOwnerWindow.
  void ShowResString(UINT nId);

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
  HWND GetOwnerWindow();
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
  bool RunHead();  // executing flag set around the head's Execute; lock held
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
  bool m_fExecuting = false;
  HWND m_hwndOwner = nullptr;
};
