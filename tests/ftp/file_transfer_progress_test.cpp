// The manager's progress callback: the value it gives the bar for each kind of job, the mend
// at a file's end, stale and failed updates, the time-left line from ten samples at most once
// a second, and a cancel seen on the SDK's thread.
#include <gtest/gtest.h>

#include "platform/kernel/clock.h"
#include "tests/ftp/file_transfer_support.h"

namespace zel::ftp_test {
namespace {

using sim::FtpOp;

class ProgressCallbackTest : public FileTransferWorld {
 protected:
  void Progress(DWORD dwDone, DWORD dwTotal, DWORD result = ORV_SUCCESS) {
    CBtnCommandStateMgr::OnFtpProgressCallback(m_pMgr, m_pMgr->GetFtpConnection(), dwDone, dwTotal, result);
  }
  // Ten updates after the first, 100 ms apart, each dwStep bytes further into a file of dwTotal.
  void TenSamples(zel::clock::ScopedManualClock& clock, DWORD dwStep, DWORD dwTotal) {
    Progress(0, dwTotal);
    for (DWORD i = 1; i <= 10; ++i) {
      clock.Advance(100);
      EXPECT_EQ(LastProgress().lines[2], u" ") << "no estimate before ten samples and a second";
      Progress(i * dwStep, dwTotal);
    }
  }
};

TEST_F(ProgressCallbackTest, TheBarFollowsTheFileOrTheJob) {
  struct Case {
    const char* what;
    DWORD dwJobTotal, dwJobBytesDone, dwCurrentFileTotal, dwDone, dwTotal;
    ULONGLONG percent;  // with 4 steps and 2 left
  };
  const Case cases[] = {
      {"half the file", 0, 0, 0, 50, 100, 62},
      {"the file's end stays in its step", 0, 0, 0, 100, 100, 74},
      {"nothing done", 0, 0, 0, 0, 100, 50},
      {"the current file's total stands in", 0, 0, 200, 50, 0, 56},
      {"no total at all reads as half", 0, 0, 0, 50, 0, 62},
      {"the job's percentage", 1000, 200, 0, 300, 500, 50},
      {"at least one percent", 100000, 0, 0, 10, 500, 1},
  };
  OpenJob();
  for (const Case& c : cases) {
    m_pMgr->SetJobTotal(c.dwJobTotal);
    m_pMgr->SetJobBytesDone(c.dwJobBytesDone);
    m_pMgr->SetCurrentFileTotal(c.dwCurrentFileTotal);
    auto pDlg = ShowDialog(4);
    pDlg->SetProgressStatus(2);
    Progress(c.dwDone, c.dwTotal);
    EXPECT_EQ(LastProgress().completed, c.percent) << c.what;
    m_pMgr->EndProgressDlg();
  }
}

TEST_F(ProgressCallbackTest, StaleAndFailedUpdatesLeaveTheBar) {
  OpenJob();
  ShowDialog(4)->SetProgressStatus(2);
  const size_t updates = m_presenter->ProgressUpdates().size();
  CBtnCommandStateMgr::OnFtpProgressCallback(m_pMgr, m_pMgr->GetFtpConnection() + 1, 50, 100, ORV_SUCCESS);
  EXPECT_EQ(m_presenter->ProgressUpdates().size(), updates);
  Progress(50, 100, ORV_ERROR_FTP_FORBIDDEN);
  EXPECT_EQ(m_presenter->ProgressUpdates().size(), updates);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"error 81000108"}));
}

TEST_F(ProgressCallbackTest, WithoutAWindowAnUpdateChangesNothing) {
  OpenJob();
  Progress(50, 100);
  EXPECT_TRUE(m_presenter->ProgressUpdates().empty());
  EXPECT_FALSE(m_pMgr->IsFtpIdle());
}

TEST_F(ProgressCallbackTest, TheTimeLeftComesAfterTenSamplesInWholeMinutesOrStepsOfFive) {
  struct Case {
    DWORD dwStep, dwTotal;
    const char16_t* text;
  };
  const Case cases[] = {
      {100, 126000, u"About 3 minutes remaining (1.0 KB/sec)"},  // 125 s at 1,000 bytes/s
      {50, 4000, u"About 10 seconds remaining (500 bytes/sec)"},  // 7 s
      {5, 200000, u"About 67 minutes remaining (50 bytes/sec)"},
  };
  OpenJob();
  m_pMgr->SetJobBytesDone(0);
  for (const Case& c : cases) {
    zel::clock::ScopedManualClock clock;
    m_pMgr->SetJobTotal(c.dwTotal);
    ShowDialog(1)->SetProgressStatus(1);
    TenSamples(clock, c.dwStep, c.dwTotal);
    EXPECT_EQ(LastProgress().lines[2], c.text);
    EXPECT_EQ(LastProgress().title, c.text);
    m_pMgr->EndProgressDlg();
  }
}

TEST_F(ProgressCallbackTest, TheTimeLeftChangesAtMostOnceASecond) {
  zel::clock::ScopedManualClock clock;
  OpenJob();
  m_pMgr->SetJobTotal(4000);
  m_pMgr->SetJobBytesDone(0);
  ShowDialog(1)->SetProgressStatus(1);
  TenSamples(clock, 50, 4000);
  ASSERT_EQ(LastProgress().lines[2], u"About 10 seconds remaining (500 bytes/sec)");
  clock.Advance(100);
  Progress(3000, 4000);  // a burst that would change the estimate
  EXPECT_EQ(LastProgress().lines[2], u"About 10 seconds remaining (500 bytes/sec)");
  clock.Advance(900);
  Progress(3000, 4000);
  // 2,900 bytes in the last 1,800 ms of samples; 1,000 bytes left.
  EXPECT_EQ(LastProgress().lines[2], u"About 1 seconds remaining (1.6 KB/sec)");
}

TEST_F(ProgressCallbackTest, WithoutAJobTotalTheEstimateCountsTheFilesStillToCome) {
  zel::clock::ScopedManualClock clock;
  OpenJob();
  m_pMgr->SetJobTotal(0);
  auto pDlg = ShowDialog(3);
  pDlg->SetProgressStatus(3);
  // The first of three files of 10,000 bytes at 1,000 bytes per second: 9 s of this file and
  // 20 s for the two others.
  TenSamples(clock, 100, 10000);
  EXPECT_EQ(LastProgress().lines[2], u"About 30 seconds remaining (1.0 KB/sec)");
}

TEST_F(ProgressCallbackTest, ACancelSeenOnTheSdkThreadAbortsTheJob) {
  OpenJob();
  ASSERT_EQ(m_pMgr->GetOrvApi()->SetOnFtpProgressCallback(&CBtnCommandStateMgr::OnFtpProgressCallback, m_pMgr),
            ORV_SUCCESS);
  ShowDialog(2)->SetProgressStatus(2);
  m_presenter->CancelProgressWhen([](const zel::ui::ProgressState& s) { return s.completed >= 25; });
  m_server->Fire({.kind = sim::StackEventKind::FtpProgress, .handle = m_pFolderMgr->GetFtpConnection(),
                  .bytesDone = 50, .bytesTotal = 100});
  Settle();
  m_server->Fire({.kind = sim::StackEventKind::FtpProgress, .handle = m_pFolderMgr->GetFtpConnection(),
                  .bytesDone = 60, .bytesTotal = 100});
  Settle();
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Abort).size(), 1u);
  EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(m_pMgr->GetProgressDlg(), nullptr);
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
}

}  // namespace
}  // namespace zel::ftp_test
