// The progress step of a job.
#include "ftp/increment_dlg_command.h"

#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"

bool CBtnIncrementDlgCmd::Execute() {
  if (const std::shared_ptr<CFileTransferDlg> pDlg = m_pMgr->GetProgressDlg()) {
    pDlg->SetFileCount(m_dwTotal);
    pDlg->SetProgressStatus(m_dwPosition);
  }
  // This command is the head: the next one (or the abort of a cancel seen just now) runs in its
  // place and deletes it.
  return m_pMgr->ExecuteNext();
}
