// CBtnFileGet's folder expansion (event 10021): a local folder of the item's name, a change
// into the item, one get per child, and the change back up.
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/delete_command.h"
#include "ftp/file_get.h"
#include "ftp/file_get_local_path.h"
#include "ftp/folder_item.h"
#include "platform/base/last_error.h"
#include "platform/file/directory_ops.h"
#include "platform/file/file_attributes.h"

void CBtnFileGet::ExpandFolder(CBtnCommandStateMgr* pMgr, CBtnFileGet* pHead) {
  CFolderItem* pFolder = pHead->GetTarget();
  WString localFolder;
  if (!MakeLocalItemPath(pHead->GetDestination(), pFolder->GetDisplayName(), &localFolder)) {
    NextFile(pMgr);  // Execute checked the name already; nothing of it is fetched
    return;
  }
  if (GetFileAttributesW(localFolder.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !CreateDirectoryW(localFolder.c_str(), nullptr))
    ZelTrace("CBtnFileGet CreateDirectoryW failed 0x%x", GetLastError());
  localFolder += u'\\';
  auto* pInto = new CBtnChangeFolder(pFolder, false);
  pMgr->AddCommand(pInto, pHead, true);
  CBtnFtpCommand* pFirstGet = pInto;
  for (size_t i = 0; CFolderItem* pChild = pFolder->GetChild(i); ++i) {
    auto* pGet = new CBtnFileGet(pChild, localFolder, pHead->IsSkipExisting(), pHead->IsMove());
    pGet->m_fKeepExisting = pHead->m_fKeepExisting;
    pMgr->AddCommand(pGet, pInto, true);
    if (i == 0) pFirstGet = pGet;
  }
  auto* pUp = new CBtnChangeFolder(pFolder->GetParent(), true);
  pMgr->AddCommand(pUp, pFirstGet, true);
  if (pHead->IsMove()) pMgr->AddCommand(new CBtnDeleteFileFolder(pFolder, false, false), pUp, true);
  pMgr->ExecuteNext();
}
