// CBtnNewFolder: creates a folder in the connection's current folder; the device enters it,
// and the folder tree records it (once, also when the name was there already).
#pragma once

#include "ftp/ftp_command.h"

inline constexpr UINT FTP_EVENT_FOLDER_CREATED = 10006;

class CBtnNewFolder final : public CBtnFtpCommand {
 public:
  // fBackToParent: the job goes on in pParent once the folder is made (a new-folder job);
  // clear, it stays in the new folder (a folder put sends the folder's entries into it).
  CBtnNewFolder(CFolderItem* pParent, const WString& name, bool fBackToParent)
      : CBtnFtpCommand(pParent), m_strName(name), m_fBackToParent(fBackToParent) {}
  bool Execute() override;

  const WString& GetFolderName() const { return m_strName; }
  bool IsBackToParent() const { return m_fBackToParent; }

  // FTP_EVENT_FOLDER_CREATED runs the next command; FTP_EVENT_FAILED ends the job.
  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnCreateResponse(void* pUserData, DWORD hConnection, DWORD result);

 private:
  WString m_strName;
  bool m_fBackToParent;
};
