// CBtnFileGet: fetches one remote file (or, by expanding itself, a folder) into a local
// folder, asking before it replaces a local item of the same name; and its events ("GetCall").
#pragma once

#include "ftp/ftp_command.h"

class CBtnCommandStateMgr;

// Get event ids (FTP_EVENT_NEXT 10010 and FTP_EVENT_FAILED 10011, FTP_EVENT_CLOSE_ON_ERROR
// 10013 as for every command).
inline constexpr UINT FTP_EVENT_GET_DONE = 10014;
inline constexpr UINT FTP_EVENT_GET_RETRY = 10020;  // the copy folder was awaited: run again
inline constexpr UINT FTP_EVENT_GET_FOLDER = 10021;
inline constexpr UINT FTP_EVENT_GET_SKIPPED = 10023;

// Waiting for a copy folder: at most this many looks, this far apart, then the close.
inline constexpr UINT FTP_GET_WAIT_POLLS = 100;
inline constexpr UINT FTP_GET_WAIT_POLL_MS = 50;
inline constexpr UINT FTP_GET_WAIT_CLOSE_MS = 10;

inline constexpr UINT IDS_FTP_FILE_STATUS = 11121;     // formatted with (file number, file count)
inline constexpr UINT IDS_FTP_FOLDER_REPLACE = 11233;  // followed by the folder's name

class CBtnFileGet final : public CBtnFtpCommand {
 public:
  // An empty destination: the copy folder set by the shell (BTNCopy) is awaited.
  CBtnFileGet(CFolderItem* pTarget, const WString& destination, bool fSkipExisting, bool fMove);
  ~CBtnFileGet() override;
  bool Execute() override;

  const WString& GetDestination() const { return m_destination; }
  bool IsSkipExisting() const { return m_fSkipExisting != 0; }
  bool IsMove() const { return m_fMove != 0; }

  // While a fetch waits for the copy folder: how many times it has looked (the last look,
  // FTP_GET_WAIT_POLLS, is followed by the close); 0 when none waits.
  static UINT GetCopyFolderLooks();

  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnGetResponse(void* pUserData, DWORD hConnection, DWORD result, LPCWSTR pszName);
  // Returns once no copy-folder waiter of pMgr runs any more (its destructor's last step).
  static void AwaitCopyFolderWaiters(const CBtnCommandStateMgr* pMgr);

 private:
  enum class Conflict { eGoOn, eHandled };
  // Steps 3-4: the local-conflict check and its prompts; eHandled when an event was raised or
  // the job stopped meanwhile (this command may be gone then).
  Conflict CheckLocalConflict(const WString& localPath);
  Conflict AskFolder(const WString& name);
  Conflict AskFile(const WString& localPath);
  // The device's bytes go into a part file beside localPath, which replaces localPath only
  // when the fetch succeeded (CommitFetch); a failed or abandoned fetch removes it.
  bool StartFetch(const WString& localPath);
  // The get response's success: ERROR_SUCCESS once the part file took the local file's place.
  DWORD CommitFetch();
  // A fetch that will not be committed: its part file goes, the local file stays as it was.
  void DiscardFetch();
  // The copy folder is not known yet: look again after a while, or close after the last look;
  // false when no wait could be started.
  bool WaitForCopyFolder();
  static void ResetCopyFolderWait();  // a copy folder was found
  void CancelCopyFolderWait();  // when this command's wait is armed
  static DWORD WaitThread(LPVOID pParam);
  // Event 10021.
  static void ExpandFolder(CBtnCommandStateMgr* pMgr, CBtnFileGet* pHead);
  // The common step of 10014 and 10023.
  static void NextFile(CBtnCommandStateMgr* pMgr);

  // Set by the caller (the file action's copy): an existing local file is replaced without asking.
  BYTE m_fSkipExisting;
  // "Merge, keep existing files" chosen for this folder or one above it: an existing local
  // file is never fetched over.
  BYTE m_fKeepExisting = 0;
  WString m_destination;
  BYTE m_fMove;
  WString m_localPath;
  WString m_partPath;  // while a fetch is under way: its part file, removed with the command
};
