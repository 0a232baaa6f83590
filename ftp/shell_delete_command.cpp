// CBtnShellDeleteFileFolder: the local delete after a move.
#include "ftp/shell_delete_command.h"

#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "platform/file/directory_ops.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_ops.h"
#include "platform/kernel/handle_table.h"

// Chooses the delete call by what the path is on disk at this moment. A failed delete is only
// traced: the next command runs either way, and its result is what the caller gets.
bool CBtnShellDeleteFileFolder::Execute() {
  const BOOL fDone = PathIsDirectoryW(m_localPath.c_str()) ? RemoveDirectoryW(m_localPath.c_str())
                                                           : DeleteFileW(m_localPath.c_str());
  if (!fDone) ZelTrace("CBtnShellDeleteFileFolder %ls failed 0x%x", m_localPath.c_str(), GetLastError());
  return m_pMgr->ExecuteNext();
}
