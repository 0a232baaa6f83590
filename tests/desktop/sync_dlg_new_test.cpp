// CSyncDlgNew through a scripted presenter on the manual clock: captions and progress, done
// filling the bar, a cancel seen by the three-second timer running the callback once, late
// messages of a closed dialog, a second dialog that closes the first and keeps its own
// messages, and reports from another thread.
#include "desktop/sync_dlg_new.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace {

using zel::ui::ProgressState;

class SyncDlgTest : public ::testing::Test {
 protected:
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  std::vector<ProgressState> UpdatesOf(unsigned long long dialog) const {
    std::vector<ProgressState> out;
    for (const auto& s : m_presenter->ProgressUpdates())
      if (s.dialog == dialog) out.push_back(s);
    return out;
  }
  ProgressState Last() const { return m_presenter->ProgressUpdates().back(); }
  static void CountAbort(void* pArg) { ++*static_cast<int*>(pArg); }

  zel::clock::ScopedManualClock m_clock;
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scoped{m_presenter};
};

TEST_F(SyncDlgTest, ProgressThenDoneFillsTheBarAndCloses) {
  auto dlg = CSyncDlgNew::ShowDialog(u"Synchronising", nullptr);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(CSyncDlgNew::Current(), dlg);
  WCHAR className[64] = {};
  GetClassNameW(dlg->GetHiddenWindow(), className, 64);
  EXPECT_EQ(std::u16string(className), SYNCDLG_WND_CLASS) << "a class of its own, not the file browser's";
  Pump();
  ASSERT_FALSE(m_presenter->ProgressUpdates().empty());
  EXPECT_EQ(m_presenter->ProgressUpdates().front().phase, ProgressState::Phase::Opened);
  dlg->NewCaptions(nullptr, u"Contacts", u"C:\\Backups\\phone");
  dlg->TransferProgress(50, 200, 0);
  Pump();
  EXPECT_EQ(Last().title, u"Synchronising");
  EXPECT_EQ(Last().lines[0], u"Contacts");
  EXPECT_EQ(Last().lines[2], u" ");
  EXPECT_EQ(Last().completed, 25u);
  EXPECT_EQ(Last().total, 100u);
  dlg->TransferProgress(0x7FFFFFFF, 0xFFFFFFFF, 0);
  Pump();
  EXPECT_EQ(Last().completed, 49u) << "large counts do not wrap";
  dlg->TransferDone(0);
  Pump();
  const auto updates = m_presenter->ProgressUpdates();
  ASSERT_GE(updates.size(), 2u);
  EXPECT_EQ(updates[updates.size() - 2].completed, 100u);
  EXPECT_EQ(updates.back().phase, ProgressState::Phase::Closed);
  EXPECT_TRUE(dlg->IsClosed());
  EXPECT_EQ(CSyncDlgNew::Current(), nullptr);
  EXPECT_FALSE(IsWindow(dlg->GetHiddenWindow()));
}

TEST_F(SyncDlgTest, AnErrorEndsTheTransferWithoutFillingTheBar) {
  auto dlg = CSyncDlgNew::ShowDialog(u"Sending", nullptr);
  Pump();
  dlg->TransferProgress(10, 100, 5);
  Pump();
  EXPECT_EQ(Last().phase, ProgressState::Phase::Closed);
  for (const auto& s : m_presenter->ProgressUpdates()) EXPECT_NE(s.completed, 100u);
}

TEST_F(SyncDlgTest, ACancelSeenByTheTimerRunsTheCallbackOnceAndLateMessagesAreIgnored) {
  m_presenter->CancelProgressWhen([](const ProgressState& s) { return s.completed >= 25; });
  auto dlg = CSyncDlgNew::ShowDialog(u"Synchronising", nullptr);
  int aborts = 0;
  dlg->SetAbortCallback(&CountAbort, &aborts);
  Pump();
  dlg->TransferProgress(50, 200, 0);  // the user cancels on this update
  Pump();
  EXPECT_EQ(aborts, 0);
  m_clock.Advance(SYNCDLG_ABORT_TIMER_MS);
  Pump();
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(Last().phase, ProgressState::Phase::Closed);
  const size_t updates = m_presenter->ProgressUpdates().size();
  dlg->TransferProgress(150, 200, 0);
  dlg->TransferDone(0);
  PostMessageW(dlg->GetHiddenWindow(), WM_SYNCDLG_CHECK_ABORT, 0, 0);
  m_clock.Advance(SYNCDLG_ABORT_TIMER_MS);
  Pump();
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(m_presenter->ProgressUpdates().size(), updates);
}

TEST_F(SyncDlgTest, ACancelSeenByTheNextProgressAborts) {
  m_presenter->CancelProgressWhen([](const ProgressState& s) { return s.completed >= 25; });
  auto dlg = CSyncDlgNew::ShowDialog(u"Synchronising", nullptr);
  int aborts = 0;
  dlg->SetAbortCallback(&CountAbort, &aborts);
  Pump();
  dlg->TransferProgress(50, 200, 0);
  dlg->TransferProgress(60, 200, 0);
  Pump();
  EXPECT_EQ(aborts, 1);
  EXPECT_TRUE(dlg->IsClosed());
}

TEST_F(SyncDlgTest, ASecondDialogClosesTheFirstAndEachKeepsItsOwnMessages) {
  auto first = CSyncDlgNew::ShowDialog(u"First", nullptr);
  Pump();
  const unsigned long long firstId = m_presenter->ProgressUpdates().back().dialog;
  auto second = CSyncDlgNew::ShowDialog(u"Second", nullptr);
  EXPECT_TRUE(first->IsClosed());
  first->TransferProgress(10, 100, 0);  // late: its dialog is gone
  second->TransferProgress(70, 100, 0);
  Pump();
  EXPECT_EQ(CSyncDlgNew::Current(), second);
  EXPECT_EQ(UpdatesOf(firstId).back().phase, ProgressState::Phase::Closed);
  for (const auto& s : UpdatesOf(firstId)) EXPECT_NE(s.completed, 10u);
  const ProgressState last = Last();
  EXPECT_NE(last.dialog, firstId);
  EXPECT_EQ(last.title, u"Second");
  EXPECT_EQ(last.completed, 70u);
  second->TransferDone(0);
  Pump();
  EXPECT_EQ(CSyncDlgNew::Current(), nullptr) << "the first's close did not clear the second";
}

TEST_F(SyncDlgTest, WithTheEstimateTheTitleShowsTheTimeLeft) {
  auto dlg = CSyncDlgNew::ShowDialog(u"Sending", nullptr);
  dlg->SetEstimate(TRUE);
  dlg->AddFile(8100);
  Pump();
  dlg->TransferProgress(100, 8100, 0);
  Pump();
  for (DWORD i = 2; i <= 11; ++i) {
    m_clock.Advance(100);
    dlg->TransferProgress(i * 100, 8100, 0);
    Pump();
  }
  EXPECT_EQ(Last().title, u"About 10 seconds remaining (1.0 KB/sec)");
  EXPECT_EQ(Last().lines[2], u"2 KB of 8 KB transferred");
  EXPECT_EQ(Last().completed, 13u);
}

TEST_F(SyncDlgTest, AnotherThreadReportsWhileTheWindowsThreadPumps) {
  auto dlg = CSyncDlgNew::ShowDialog(u"Sending", nullptr);
  std::thread reporter([dlg] {
    for (DWORD i = 1; i <= 50; ++i) dlg->TransferProgress(i, 50, 0);
    dlg->TransferDone(0);
  });
  while (!dlg->IsClosed()) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  reporter.join();
  Pump();
  const auto updates = m_presenter->ProgressUpdates();
  EXPECT_EQ(updates.back().phase, ProgressState::Phase::Closed);
  EXPECT_EQ(updates[updates.size() - 2].completed, 100u);
}

}  // namespace
