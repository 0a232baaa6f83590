// CBtnDeleteFileFolder: deletes one remote file or folder (a folder with children, when
// recursive, by queuing its children's deletes first), and its events.
#pragma once

#include "ftp/ftp_command.h"

class CBtnCommandStateMgr;

inline constexpr UINT FTP_EVENT_DELETE_DONE = 10009;
inline constexpr UINT FTP_EVENT_DELETE_FOLDER = 10018;

inline constexpr UINT IDS_FTP_DELETING_FOLDER = 11124;
inline constexpr UINT IDS_FTP_DELETING_FILE = 11231;

class CBtnDeleteFileFolder final : public CBtnFtpCommand {
 public:
  // fCountOnly: a folder with children is only counted (its event raised), never deleted.
  CBtnDeleteFileFolder(CFolderItem* pTarget, bool fRecursive, bool fCountOnly)
      : CBtnFtpCommand(pTarget), m_fRecursive(fRecursive ? 1 : 0), m_fCountOnly(fCountOnly ? 1 : 0) {}
  bool Execute() override;

  bool IsRecursive() const { return m_fRecursive != 0; }
  bool IsCountOnly() const { return m_fCountOnly != 0; }

  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnDeleteResponse(void* pUserData, DWORD hConnection, DWORD result);

 private:
  // Event 10018.
  static void ExpandFolder(CBtnCommandStateMgr* pMgr, CBtnDeleteFileFolder* pHead);

  BYTE m_fRecursive;
  BYTE m_fCountOnly;
};
