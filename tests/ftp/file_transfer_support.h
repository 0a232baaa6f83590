// A fixture for the progress window: the job world with a scripted presenter, a job that keeps
// its connection open (its listing is never answered), a shown progress window, and a message
// pump for the windows the test thread owns.
#pragma once

#include <memory>

#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/window/message_queue.h"
#include "tests/ftp/job_world_support.h"

namespace zel::ftp_test {

class FileTransferWorld : public FtpJobWorld {
 protected:
  void TearDown() override {
    for (CBtnCommandStateMgr* pMgr : m_openJobs) {
      pMgr->AbortAndCloseConnection();
      pMgr->EndProgressDlg();
    }
    PumpMessages();
    FtpJobWorld::TearDown();
  }
  static void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // A listing job on pMgr's root that stops at its listing, so the connection stays open.
  void OpenJob(CBtnCommandStateMgr* pMgr, CFolderItem* pRoot, const std::string& hostRoot = "/") {
    sim::TheRemoteFileServer().InjectFault(hostRoot, sim::FtpOp::FolderListing, {.noAnswer = true});
    ASSERT_TRUE(pMgr->ExecuteFolderListingCmd(pRoot, 0, false));
    Settle();
    ASSERT_NE(pMgr->GetFtpConnection(), 0u);
    m_openJobs.push_back(pMgr);
  }
  void OpenJob() { OpenJob(m_pMgr, Root()); }
  // A window as a job entry makes it: title, shown, then the copy animation starts it.
  static std::shared_ptr<CFileTransferDlg> ShowDialog(CBtnCommandStateMgr* pMgr, double dFileCount = 4) {
    auto pDlg = pMgr->CreateProgressDlg();
    pDlg->SetWindowTextW(u"Sending files");
    pDlg->ShowWindow();
    pDlg->AnimateCopy();
    pDlg->SetFileCount(dFileCount);
    return pDlg;
  }
  std::shared_ptr<CFileTransferDlg> ShowDialog(double dFileCount = 4) { return ShowDialog(m_pMgr, dFileCount); }
  zel::ui::ProgressState LastProgress() {
    const auto updates = m_presenter->ProgressUpdates();
    return updates.empty() ? zel::ui::ProgressState() : updates.back();
  }

  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scopedPresenter{m_presenter};
  std::vector<CBtnCommandStateMgr*> m_openJobs;
};

}  // namespace zel::ftp_test
