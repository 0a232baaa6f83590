// The progress window of a job: bar positions, its lines and title, the abort on a user
// cancel, the notify window under the owner window, the hidden window that closes the
// connection when the stack server goes down, and the window's end with the job.
#include <gtest/gtest.h>

#include "ftp/file_transfer_hidden_wnd.h"
#include "ftp/file_transfer_notify_wnd.h"
#include "platform/kernel/sync.h"
#include "platform/window/window.h"
#include "tests/ftp/file_transfer_support.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace zel::ftp_test {
namespace {

using sim::FtpOp;

constexpr WCHAR kOwnerClass[] = u"FileTransferTestOwner";

class FileTransferDlgTest : public FileTransferWorld {
 protected:
  // A top-level window of kOwnerClass (registered here; the test unregisters it) to own the job.
  static HWND CreateOwnerWindow() {
    // Registration is process-wide and lasts until UnregisterClassW, which fails while a window of
    // the class still exists. So a test destroys its owner window first and unregisters last.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = kOwnerClass;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, kOwnerClass, u"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  }
};

TEST_F(FileTransferDlgTest, BarPositionsFollowStepsAndFractions) {
  struct Case {
    double dFileCount, dFilesLeft, dValue;
    ULONGLONG percent;
  };
  // A value below 1 is a fraction of the current step, so the bar stands at (count - left + value)
  // / count: (4 - 2 + 0.5) / 4 is 62.5 percent, cut to 62. The values 40 and 150 are read as
  // percentages instead, and 150 is held at 100.
  const Case cases[] = {
      {4, 2, 0.5, 62},  // half of the third of four steps
      {4, 2, 40, 40},   // a percentage of the job
      {4, 2, 0, 50},    {4, 0, 0, 100}, {0, 1, 0.5, 50},  // no file count counts as one
      {3, 3, 0.999, 33}, {4, 2, 150, 100},
  };
  for (const Case& c : cases) {
    auto pDlg = ShowDialog(c.dFileCount);
    // Takes the steps left, not those done, and has to come before the fraction, which is added to
    // the step it selects.
    EXPECT_TRUE(pDlg->SetProgressStatus(c.dFilesLeft));
    EXPECT_TRUE(pDlg->IncrementProgress(c.dValue));
    EXPECT_EQ(LastProgress().completed, c.percent) << c.dFileCount << " " << c.dFilesLeft << " " << c.dValue;
    EXPECT_EQ(LastProgress().total, 100u);
    m_pMgr->EndProgressDlg();
  }
}

TEST_F(FileTransferDlgTest, StatusLinesShowOnlyOnceStartedAndAnEmptyThirdRestoresTheTitle) {
  auto pDlg = m_pMgr->CreateProgressDlg();
  pDlg->SetWindowTextW(u"Sending files");
  pDlg->ShowWindow();
  pDlg->SetStatus1(u"too early");
  // Text set before an animation has started reaches the presenter in no update at all.
  EXPECT_TRUE(m_presenter->ProgressUpdates().empty());
  pDlg->AnimateSearch();
  EXPECT_EQ(LastProgress().phase, zel::ui::ProgressState::Phase::Opened);
  EXPECT_EQ(LastProgress().title, u"Sending files");
  // A started window shows a single space in its third line; only an explicit clear, as further
  // down, makes it truly empty.
  EXPECT_EQ(LastProgress().lines[2], u" ");
  pDlg->SetStatus1(u"Copying file 1 of 2");
  pDlg->SetStatus3(u"About 10 seconds remaining (500 bytes/sec)");
  EXPECT_EQ(LastProgress().title, u"About 10 seconds remaining (500 bytes/sec)");
  // Clearing the third line gives the title back to the text set by SetWindowTextW and leaves the
  // first line alone.
  pDlg->SetStatus3(u"");
  EXPECT_EQ(LastProgress().title, u"Sending files");
  EXPECT_EQ(LastProgress().lines[0], u"Copying file 1 of 2");
  EXPECT_EQ(LastProgress().lines[2], u"");
  // A second animation of the same kind starts nothing; another kind changes the mode.
  const size_t updates = m_presenter->ProgressUpdates().size();
  pDlg->AnimateSearch();
  EXPECT_EQ(m_presenter->ProgressUpdates().size(), updates);
  pDlg->AnimateCopy();
  EXPECT_EQ(pDlg->GetMode(), CFileTransferDlg::eCopy);
}

TEST_F(FileTransferDlgTest, ThePathLineNamesTheFolderAndDestinationOrTheDeletedPath) {
  auto pDlg = ShowDialog();
  pDlg->SetDestination(u"Phone\\Photos");
  EXPECT_EQ(pDlg->GetDestination(), u"'Phone\\Photos'");
  // The path is split after its last backslash: the folder keeps that backslash and goes into the
  // second line, the name becomes the title. The ampersand comes through single, neither doubled
  // nor dropped.
  pDlg->SetItemPath(u"C:\\Users\\mira\\a&b.jpg");
  EXPECT_EQ(LastProgress().title, u"a&b.jpg");
  EXPECT_EQ(LastProgress().lines[1], u"From 'C:\\Users\\mira\\' to 'Phone\\Photos'");
  // Without a backslash the folder part is empty, but its quotes stay.
  pDlg->SetItemPath(u"notes.txt");
  EXPECT_EQ(LastProgress().title, u"notes.txt");
  EXPECT_EQ(LastProgress().lines[1], u"From '' to 'Phone\\Photos'");
  m_pMgr->EndProgressDlg();
  auto pDelete = m_pMgr->CreateProgressDlg();
  pDelete->ShowWindow();
  // In delete mode there is no destination to name, so the second line is the whole path without
  // "From" and "to".
  pDelete->AnimateDelete();
  pDelete->SetItemPath(u"Phone\\Photos\\old.jpg");
  EXPECT_EQ(LastProgress().lines[1], u"Phone\\Photos\\old.jpg");
}

TEST_F(FileTransferDlgTest, AUserCancelAbortsTheJobAtTheNextUpdate) {
  OpenJob();
  auto pDlg = ShowDialog();
  EXPECT_TRUE(pDlg->IncrementProgress(0.25));
  // The predicate accepts every state, so the very next update presented counts as cancelled.
  m_presenter->CancelProgressWhen([](const zel::ui::ProgressState&) { return true; });
  pDlg->SetStatus1(u"Copying file 1 of 4");  // the user presses Cancel meanwhile
  // The cancel is only noted here: the job still runs and the server has seen no abort until a
  // progress callback comes in.
  EXPECT_FALSE(m_pMgr->IsFtpIdle());
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Abort).empty());
  // This callback finds the noted cancel. It closes the window before it returns, while the
  // server's calls are checked only after Settle.
  CBtnCommandStateMgr::OnFtpProgressCallback(m_pMgr, m_pMgr->GetFtpConnection(), 50, 100, ORV_SUCCESS);
  EXPECT_EQ(LastProgress().phase, zel::ui::ProgressState::Phase::Closed);
  Settle();
  // The abort's answer closes the connection; the reset forgets and ends the window.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Abort).size(), 1u);
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 1u);
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_EQ(m_pMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(m_pMgr->GetProgressDlg(), nullptr);
  // A cancel by the user refreshes once and raises no error box.
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(FileTransferDlgTest, AnUpdateBeforeTheWindowIsShownAborts) {
  OpenJob();
  auto pDlg = m_pMgr->CreateProgressDlg();
  // A window that was created but not yet shown already reads as aborted, so a first update that
  // arrives this early ends the job.
  EXPECT_TRUE(pDlg->IsAborted());
  CBtnCommandStateMgr::OnFtpProgressCallback(m_pMgr, m_pMgr->GetFtpConnection(), 50, 100, ORV_SUCCESS);
  Settle();
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Abort).size(), 1u);
  EXPECT_EQ(m_pMgr->GetFtpConnection(), 0u);
}

TEST_F(FileTransferDlgTest, TheJobsEndForgetsTheWindowAndReleasesItAndItsWindows) {
  const HWND hwndOwner = CreateOwnerWindow();
  ASSERT_NE(hwndOwner, nullptr);
  // The owner has to be set before the window is shown, because the notify window is created as
  // its child.
  m_pMgr->SetOwnerWindow(hwndOwner);
  OpenJob();
  std::weak_ptr<CFileTransferDlg> pWeak;
  HWND hwndNotify = nullptr, hwndHidden = nullptr;
  {
    // The inner scope drops the test's own reference; otherwise the weak pointer could not expire
    // below, whatever the manager releases.
    auto pDlg = ShowDialog();
    pWeak = pDlg;
    hwndNotify = pDlg->GetNotifyWindow();
    hwndHidden = pDlg->GetHiddenWindow();
  }
  ASSERT_NE(hwndNotify, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(hwndNotify, GWLP_ID), static_cast<LONG_PTR>(FILETRANSFER_NOTIFY_WND_ID));
  EXPECT_EQ(GetWindowLongPtrW(hwndNotify, GWL_STYLE) & WS_CHILD, static_cast<LONG_PTR>(WS_CHILD));
  // FindWindowW searches top-level windows only, so this also shows that the hidden window is
  // neither a child nor message-only. A broadcast would miss it if it were.
  EXPECT_EQ(FindWindowW(FILETRANSFER_WND_CLASS, FILETRANSFER_WND_NAME), hwndHidden);
  m_pMgr->CloseOnError(false, false);  // the job ends
  Settle();
  PumpMessages();
  EXPECT_EQ(m_pMgr->GetProgressDlg(), nullptr);
  EXPECT_TRUE(pWeak.expired());
  EXPECT_FALSE(IsWindow(hwndNotify)) << "a disarmed notify window does not stay under the owner";
  EXPECT_FALSE(IsWindow(hwndHidden));
  // Closing the owner now aborts nothing.
  DestroyWindow(hwndOwner);
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Abort).empty());
  UnregisterClassW(kOwnerClass, nullptr);
}

TEST_F(FileTransferDlgTest, DestroyingTheOwnerWindowAbortsTheJob) {
  const HWND hwndOwner = CreateOwnerWindow();
  m_pMgr->SetOwnerWindow(hwndOwner);
  OpenJob();
  ShowDialog();
  // Destroying a window destroys its children too, and through its notify child the job learns
  // that the owner is gone.
  DestroyWindow(hwndOwner);
  Settle();
  PumpMessages();
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Abort).size(), 1u);
  EXPECT_TRUE(m_bridge.Boxes().empty());
  EXPECT_EQ(m_pMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(m_pMgr->GetProgressDlg(), nullptr);
  UnregisterClassW(kOwnerClass, nullptr);
}

TEST_F(FileTransferDlgTest, WithoutAnOwnerWindowThereIsNoNotifyWindow) {
  OpenJob();
  auto pDlg = ShowDialog();
  EXPECT_EQ(pDlg->GetNotifyWindow(), nullptr);
  // The hidden window does not depend on an owner, so a stack shutdown can still close this job's
  // connection.
  EXPECT_NE(pDlg->GetHiddenWindow(), nullptr);
}

TEST_F(FileTransferDlgTest, StackServerDownClosesEveryManagerThatHasAHiddenWindow) {
  const BYTE kTablet[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
  const BYTE kWatch[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x77};
  sim::TheRemoteFileServer().AddDevice(0x001122334466ull, Dir().Path());
  sim::TheRemoteFileServer().AddDevice(0x001122334477ull, Dir().Path());
  CDeviceFolderMgr* pTablet = m_folders.AddFolderMgr(kTablet, u"Tablet");
  CDeviceFolderMgr* pWatch = m_folders.AddFolderMgr(kWatch, u"Watch");
  auto* pTabletMgr = static_cast<CBtnCommandStateMgr*>(pTablet->GetFtpCommandMgr());
  auto* pWatchMgr = static_cast<CBtnCommandStateMgr*>(pWatch->GetFtpCommandMgr());
  OpenJob();
  OpenJob(pTabletMgr, pTablet->GetRootItem());
  OpenJob(pWatchMgr, pWatch->GetRootItem());
  // Only the default manager and the tablet's get a window. The watch has an open connection but
  // no window, and serves as the counterexample.
  ShowDialog();
  ShowDialog(pTabletMgr);
  // The registered name yields the same message number for every caller, and a post to
  // HWND_BROADCAST reaches top-level windows. It is only queued, hence the pump before Settle; the
  // second pump handles what the closing itself posts.
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"WM_Stackserver_Down"), 0, 0);
  PumpMessages();
  Settle();
  PumpMessages();
  EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(pTablet->GetFtpConnection(), 0u);
  EXPECT_NE(pWatch->GetFtpConnection(), 0u) << "no hidden window, no close";
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 2u);
  EXPECT_EQ(m_pMgr->GetProgressDlg(), nullptr);
  EXPECT_EQ(pTabletMgr->GetProgressDlg(), nullptr);
  // A null window name matches any title, so no hidden window of either manager may be left.
  EXPECT_EQ(FindWindowW(FILETRANSFER_WND_CLASS, nullptr), nullptr);
}

TEST_F(FileTransferDlgTest, TheHiddenWindowOfAnEndedWindowNoLongerReachesItsManager) {
  OpenJob();
  auto pDlg = ShowDialog();
  const HWND hwndHidden = pDlg->GetHiddenWindow();
  // The cancel closes the progress window, yet the test still holds the object and the hidden
  // window's handle, so a late message can be aimed at it.
  pDlg->SendCancel();
  EXPECT_EQ(LastProgress().phase, zel::ui::ProgressState::Phase::Closed);
  // SendMessageW returns only after the message has been handled, so the connection can be checked
  // without pumping first.
  SendMessageW(hwndHidden, RegisterWindowMessageW(u"WM_Stackserver_Resume"), 0, 0);
  EXPECT_NE(m_pMgr->GetFtpConnection(), 0u);
  PumpMessages();
  EXPECT_FALSE(IsWindow(hwndHidden));
}

TEST_F(FileTransferDlgTest, TheHiddenWindowGoesAtOnceOnItsThreadAndIsAskedToCloseFromAnother) {
  // The job's thread need never pump again: ending the window there destroys it.
  OpenJob();
  const HWND hwndHidden = ShowDialog()->GetHiddenWindow();
  ASSERT_NE(hwndHidden, nullptr);
  // No pump follows on purpose: the handle must be dead as soon as this call returns.
  m_pMgr->EndProgressDlg();
  EXPECT_FALSE(IsWindow(hwndHidden));

  // A window of a thread that pumps: a close from here is posted and its loop ends it.
  HWND hwndOther = nullptr;
  // The event orders the two threads: the handle is written before SetEvent and read here only
  // after the wait. It is signalled even if creation fails, so the wait cannot hang on that.
  const HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE hThread = zel::kernel::testing::StartThread([&] {
    // A window belongs to the thread that creates it, and DestroyWindow works only there. That is
    // why a close from another thread has to be a request.
    hwndOther = FileTransfer_CreateWnd(m_pMgr);
    SetEvent(hReady);
    // The loop checks the window before each GetMessageW, so it ends once a dispatched message has
    // destroyed it and needs no WM_QUIT.
    MSG msg;
    while (IsWindow(hwndOther) && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return DWORD{0};
  });
  ASSERT_NE(hThread, nullptr);
  WaitForSingleObject(hReady, INFINITE);
  CloseHandle(hReady);
  ASSERT_NE(hwndOther, nullptr);
  FileTransfer_CloseWnd(hwndOther);
  // The thread's lambda captures this test's locals by reference, so it must finish before they go
  // out of scope. The join also guarantees that the close was handled before the last check.
  zel::kernel::testing::JoinThread(hThread);
  EXPECT_FALSE(IsWindow(hwndOther));
}

}  // namespace
}  // namespace zel::ftp_test
