// CBtnFilePut: sends one local file (or, by expanding itself, a local folder) into a remote
// folder, asking before it replaces a remote item of the same name; its events ("PutCall") and
// the put response that records the sent file in the folder tree.
#pragma once

#include "ftp/ftp_command.h"
#include "ftp/replace_prompt.h"

class CBtnCommandStateMgr;

// Put event ids (FTP_EVENT_NEXT 10010 and FTP_EVENT_FAILED 10011 as for every command).
inline constexpr UINT FTP_EVENT_PUT_DONE = 10005;
inline constexpr UINT FTP_EVENT_PUT_FOLDER = 10019;
inline constexpr UINT FTP_EVENT_PUT_SKIPPED = 10022;

// The first status line while a file is sent: 11121 ("%d of %d"), else 11119, the path and 11120.
inline constexpr UINT IDS_FTP_PUT_SENDING = 11119;
inline constexpr UINT IDS_FTP_PUT_COUNT = 11120;

// The keep-both name is the first free "%s(%d)%s" up to this number.
inline constexpr UINT FTP_PUT_MAX_DUPLICATE = 999;

class CBtnFilePut final : public CBtnFtpCommand {
 public:
  // pTarget NULL: the manager's current folder when the put runs.
  CBtnFilePut(CFolderItem* pTarget, const WString& localPath, bool fSkipExisting, bool fMove);
  ~CBtnFilePut() override;  // removes the temporary keep-both copy it made
  bool Execute() override;

  // What is sent: the user's file, or the keep-both copy of it.
  const WString& GetLocalPath() const { return m_localPath; }
  // The user's file or folder, which a move deletes once it was sent.
  const WString& GetSourcePath() const { return m_sourcePath; }
  bool IsSkipExisting() const { return m_fSkipExisting != 0; }
  bool IsMove() const { return m_fMove != 0; }

  static void OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent);
  static void OnPutResponse(void* pUserData, DWORD hConnection, DWORD result, LPCWSTR pszName);

 private:
  // Steps 4-7 of a conflict: the folder prompt, and the file prompt with its keep-both copy.
  bool AskFolder(const WString& remoteName);
  bool AskFile(CFolderItem* pFolder, CFolderItem* pExisting, const WString& remoteName);
  // The keep-both name and the path of its copy in the private temporary folder; both empty
  // when no copy can be made (no free name, no size, no folder, too little space).
  void PrepareDuplicate(CFolderItem* pFolder, const WString& remoteName, WString* pNewName, WString* pCopyPath);
  bool MakeDuplicate(const WString& copyPath);  // the copy becomes what is sent
  bool Send();
  // Event 10019.
  static void ExpandFolder(CBtnCommandStateMgr* pMgr, CBtnFilePut* pHead);
  // The common step of 10005 and 10022.
  static void NextFile(CBtnCommandStateMgr* pMgr);

  WString m_localPath;
  WString m_sourcePath;
  WString m_duplicatePath;  // the keep-both copy this put made, removed with the put
  BYTE m_fSkipExisting;
  BYTE m_fMove;
};

// The size of a local file (FALSE when it is not there), read without searching its folder:
// a send of many files from one folder stays linear.
BOOL QueryLocalFileSize(const WString& path, ULONGLONG* pullSize);

// The file prompt of a send (for ShowReplacePrompt): button 1000 shows the remote item, 1001
// the local file, 1002 (with a new name) keeps both.
ReplacePromptRequest MakePutReplaceRequest(HWND hwndParent, const WString& localPath, CFolderItem* pExisting,
                                           const WString& newName, DWORD dwFileCount, bool fMove);
