// The expansion of a folder put (event 10019): the remote folder is entered (or made), one put
// per local entry follows, then the way back up and, when moving, the local folder's delete.
#include "core/lock.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_put.h"
#include "ftp/folder_item.h"
#include "ftp/local_files.h"
#include "ftp/new_folder_command.h"
#include "ftp/shell_delete_command.h"

void CBtnFilePut::ExpandFolder(CBtnCommandStateMgr* pMgr, CBtnFilePut* pHead) {
  cLock lock(pMgr->GetLock());
  lock.Lock();
  const bool fSkipExisting = pHead->IsSkipExisting(), fMove = pHead->IsMove();
  const WString localFolder = pHead->GetSourcePath();
  const size_t nSlash = localFolder.find_last_of(u"\\/");
  const WString name = nSlash == WString::npos ? localFolder : localFolder.substr(nSlash + 1);
  CFolderItem* pTarget = pHead->GetTarget();
  CBtnFtpCommand* pAnchor = nullptr;
  CFolderItem* pChild = pTarget ? pTarget->FindChildByName(name) : nullptr;
  if (pChild && pChild->IsFolder()) {
    auto* pChange = new CBtnChangeFolder(pChild, false);
    pMgr->AddCommand(pChange, pHead, true);
    pAnchor = new CBtnFolderListing(pChild, CBtnFolderListing::eThisFolder);
    pMgr->AddCommand(pAnchor, pChange, true);
  } else {
    pAnchor = new CBtnNewFolder(pTarget, name, false);
    pMgr->AddCommand(pAnchor, pHead, true);
  }
  std::vector<WString> entries;
  ListFolderEntries(localFolder.c_str(), entries, FALSE, nullptr);
  CBtnFtpCommand* pLast = pAnchor;  // the entry put inserted first ends up last
  for (const WString& entry : entries) {
    auto* pPut = new CBtnFilePut(nullptr, entry, fSkipExisting, fMove);
    pMgr->AddCommand(pPut, pAnchor, true);
    if (pLast == pAnchor) pLast = pPut;
  }
  auto* pBack = new CBtnChangeFolder(pTarget, true);
  pMgr->AddCommand(pBack, pLast, true);
  if (fMove) pMgr->AddCommand(new CBtnShellDeleteFileFolder(localFolder), pBack, true);
  pMgr->ExecuteNext();
}
