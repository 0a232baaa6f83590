// The commands that open a device's file-transfer connection, move its current folder, list
// a folder and close the connection, and the small browse and abort commands they use.
#pragma once

#include "ftp/ftp_command.h"
#include "package/sdk/orv_api_ftp.h"
#include "platform/window/messages.h"

class CBtnCommandStateMgr;

// Event ids of the connection commands' handlers.
inline constexpr UINT FTP_EVENT_OPEN_DONE = 10001;
inline constexpr UINT FTP_EVENT_LISTING_DONE = 10003;
inline constexpr UINT FTP_EVENT_FOLDER_CHANGED = 10004;
inline constexpr UINT FTP_EVENT_FAILED = 10011;
inline constexpr UINT FTP_EVENT_OPEN_TIMEOUT = 10012;
inline constexpr UINT FTP_EVENT_FOLDER_REFUSED = 10024;     // relist the root, then close
inline constexpr UINT FTP_EVENT_FOLDER_NOT_ENTERED = 10025;  // skip its listing

inline constexpr UINT IDS_FTP_NO_FOLDER_MGR = 11033;
inline constexpr UINT IDS_FTP_NO_HANDLE = 11034;
inline constexpr UINT IDS_FTP_NO_SERVICE = 11035;
inline constexpr UINT IDS_FTP_OPEN_TIMEOUT = 11053;
inline constexpr DWORD FTP_DISCOVERY_WAIT_MS = 30000;

class CBtnFtpOpen final : public CBtnFtpCommand {
 public:
  explicit CBtnFtpOpen(CFolderItem* pTarget);
  ~CBtnFtpOpen() override;
  bool Execute() override;

  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnOpenResponse(void* pUserData, DWORD hConnection, DWORD result);
  static void OnOpenTimeout(HWND hwnd, UINT msg, UINT_PTR id, DWORD dwTime);

 private:
  bool EndJob();  // state 0, queue cleared, false
  CBtnFtpOpen* m_pPrev = nullptr;  // the live-open registry's links
  CBtnFtpOpen* m_pNext = nullptr;
  UINT_PTR m_nTimerId = 0;
  HWND m_hwndTimer = nullptr;
};

class CBtnFtpClose final : public CBtnFtpCommand {
 public:
  CBtnFtpClose(CFolderItem* pTarget, bool fQuiet) : CBtnFtpCommand(pTarget), m_fQuiet(fQuiet) {}
  bool Execute() override;

 private:
  bool m_fQuiet;
};

class CBtnChangeFolder final : public CBtnFtpCommand {
 public:
  CBtnChangeFolder(CFolderItem* pTarget, bool fUp) : CBtnFtpCommand(pTarget), m_fUp(fUp) {}
  bool Execute() override;

  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnChangeFolderResponse(void* pUserData, DWORD hConnection, DWORD result, FtpFolder eFolder,
                                     LPCWSTR pszName);

 private:
  bool m_fUp;
};

class CBtnFolderListing final : public CBtnFtpCommand {
 public:
  enum EDepth : DWORD { eThisFolder = 0, eRecursive = 1, eRecursiveListed = 2 };
  CBtnFolderListing(CFolderItem* pTarget, EDepth eDepth) : CBtnFtpCommand(pTarget), m_eDepth(eDepth) {}
  bool Execute() override;
  EDepth GetDepth() const { return m_eDepth; }

  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnListingResponse(void* pUserData, DWORD hConnection, LPCWSTR pszListing, DWORD cchListing,
                                DWORD result);

 private:
  EDepth m_eDepth;
};

// Hands a folder to the shell integration (the browse hook), then runs the next command.
class CBtnBrowseFolder final : public CBtnFtpCommand {
 public:
  explicit CBtnBrowseFolder(CFolderItem* pTarget) : CBtnFtpCommand(pTarget) {}
  // No target yet: it is the parent's child of that name when the command runs (a folder an
  // earlier command of the job creates).
  CBtnBrowseFolder(CFolderItem* pParent, const WString& name)
      : CBtnFtpCommand(nullptr), m_pParent(pParent), m_strName(name) {}
  bool Execute() override;
  // Only the hook: what a response does in place, where the running command must stay queued.
  static void Browse(CFolderItem* pTarget);

 private:
  CFolderItem* m_pParent = nullptr;
  WString m_strName;
};

// Aborts the running transfer; its response, or the watchdog, closes the connection.
class CBtnAbortFtpCmd final : public CBtnFtpCommand {
 public:
  CBtnAbortFtpCmd() : CBtnFtpCommand(nullptr) {}
  bool Execute() override;
};
