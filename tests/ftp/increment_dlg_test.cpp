// The progress step command: the bar moves to (1 - position / total) x 100 and the next
// command runs; a cancel seen by a step turns the rest of the job into its abort.
#include <gtest/gtest.h>

#include "ftp/increment_dlg_command.h"
#include "tests/ftp/file_transfer_support.h"

namespace zel::ftp_test {
namespace {

using sim::FtpOp;

class IncrementDlgTest : public FileTransferWorld {
 protected:
  std::vector<ULONGLONG> Positions() {
    std::vector<ULONGLONG> positions;
    for (const auto& s : m_presenter->ProgressUpdates())
      if (positions.empty() || positions.back() != s.completed) positions.push_back(s.completed);
    return positions;
  }
};

TEST_F(IncrementDlgTest, NewFolderStepsMoveTheBarToAQuarterHalfAndThreeQuarters) {
  ShowDialog(1);
  for (DWORD dwPosition : {3u, 2u, 1u}) m_pMgr->AddCommand(new CBtnIncrementDlgCmd(4, dwPosition));
  EXPECT_FALSE(m_pMgr->StartExecute()) << "the last step finds the queue empty";
  EXPECT_EQ(Positions(), (std::vector<ULONGLONG>{0, 25, 50, 75}));
  EXPECT_EQ(m_pMgr->GetProgressDlg()->GetFileCount(), 4);
  EXPECT_EQ(m_pMgr->GetProgressDlg()->GetFilesLeft(), 1);
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
}

TEST_F(IncrementDlgTest, WithoutAWindowAStepOnlyRunsTheNextCommand) {
  m_pMgr->AddCommand(new CBtnIncrementDlgCmd(5, 4));
  m_pMgr->AddCommand(new CBtnIncrementDlgCmd(5, 3));
  EXPECT_FALSE(m_pMgr->StartExecute());
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(m_presenter->ProgressUpdates().empty());
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
}

TEST_F(IncrementDlgTest, ACancelSeenByAStepAbortsTheJobInsteadOfRunningTheRest) {
  OpenJob();
  // The job's own commands wait behind the listing that is never answered; the steps run in
  // place of it.
  m_pMgr->ClearCommands();
  ShowDialog(1);
  m_pMgr->AddCommand(new CBtnIncrementDlgCmd(4, 3));
  m_pMgr->AddCommand(new CBtnIncrementDlgCmd(4, 2));
  m_presenter->CancelProgressWhen([](const zel::ui::ProgressState& s) { return s.completed >= 25; });
  EXPECT_TRUE(m_pMgr->StartExecute());
  Settle();
  EXPECT_EQ(Positions(), (std::vector<ULONGLONG>{0, 25}));
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Abort).size(), 1u);
  EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_EQ(m_pMgr->GetProgressDlg(), nullptr);
}

TEST_F(IncrementDlgTest, ACancelLeftOverFromAnEndedJobAbortsNoLaterJob) {
  OpenJob();
  auto pDlg = ShowDialog(4);
  m_presenter->CancelProgressWhen([](const zel::ui::ProgressState&) { return true; });
  pDlg->SetStatus1(u"Creating the folder");
  EXPECT_FALSE(pDlg->SetProgressStatus(2));
  m_pMgr->CloseOnError(false, false);  // the job ends before its next step
  Settle();
  m_pMgr->AddCommand(new CBtnIncrementDlgCmd(4, 3));
  m_pMgr->AddCommand(new CBtnIncrementDlgCmd(4, 2));
  EXPECT_FALSE(m_pMgr->StartExecute());
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Abort).empty());
  EXPECT_EQ(m_bridge.refreshes.load(), 2);
}

}  // namespace
}  // namespace zel::ftp_test
