// CBtnGetFileCount: every descendant, files and folders, counts.
#include "ftp/file_count_command.h"

#include <vector>

#include "ftp/command_state_mgr.h"
#include "ftp/folder_item.h"

// Adds the number of the target's descendants to the job's file count, then runs the next command,
// even without a target.
bool CBtnGetFileCount::Execute() {
  if (m_pTarget) {
    std::vector<CFolderItem*> descendants;
    m_pTarget->GetAllChildren(descendants);
    m_pMgr->AddToFileCount(static_cast<DWORD>(descendants.size()));
  }
  return m_pMgr->ExecuteNext();
}
