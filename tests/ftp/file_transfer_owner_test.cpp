// The progress window reaches its job only through IFileTransferOwner: a window made for a
// recording owner hangs its notify window under the owner's window, and turns a user cancel,
// the owner window's end and a stack-server notice into the owner's abort and close.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ftp/file_transfer_dlg.h"
#include "ftp/file_transfer_owner.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace {

constexpr WCHAR kOwnerClass[] = u"FileTransferOwnerTestWindow";

class RecordingOwner final : public IFileTransferOwner {
 public:
  HWND GetOwnerWindow() override { return hwnd; }
  void RequestAbortAtNextStep() override { ++abortsAtNextStep; }
  void AbortForClosedOwner() override { ++abortsForClosedOwner; }
  void CloseForStackChange() override { ++closesForStackChange; }

  HWND hwnd = nullptr;
  std::atomic<int> abortsAtNextStep{0}, abortsForClosedOwner{0}, closesForStackChange{0};
};

class FileTransferOwner : public ::testing::Test {
 protected:
  void TearDown() override {
    if (m_owner.hwnd && IsWindow(m_owner.hwnd)) DestroyWindow(m_owner.hwnd);
    PumpMessages();
    UnregisterClassW(kOwnerClass, nullptr);
  }
  static void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  void CreateOwnerWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = kOwnerClass;
    RegisterClassExW(&wc);
    m_owner.hwnd = CreateWindowExW(0, kOwnerClass, u"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(m_owner.hwnd, nullptr);
  }
  std::shared_ptr<CFileTransferDlg> ShowDialog() {
    auto pDlg = std::make_shared<CFileTransferDlg>(&m_owner);
    pDlg->ShowWindow();
    pDlg->AnimateCopy();
    pDlg->SetFileCount(2);
    return pDlg;
  }

  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scopedPresenter{m_presenter};
  RecordingOwner m_owner;
};

TEST_F(FileTransferOwner, AUserCancelAsksTheOwnerForAnAbortAtItsNextStep) {
  auto pDlg = ShowDialog();
  EXPECT_TRUE(pDlg->IncrementProgress(0.5));
  EXPECT_EQ(m_owner.abortsAtNextStep.load(), 0);
  m_presenter->CancelProgressWhen([](const zel::ui::ProgressState&) { return true; });
  pDlg->SetStatus1(u"Copying file 1 of 2");  // the user presses Cancel meanwhile
  EXPECT_FALSE(pDlg->IncrementProgress(0.75));
  EXPECT_EQ(m_owner.abortsAtNextStep.load(), 1);
  EXPECT_EQ(m_owner.abortsForClosedOwner.load(), 0);
}

TEST_F(FileTransferOwner, TheOwnersWindowHoldsTheNotifyWindowAndItsEndAbortsUntilTheWindowEnds) {
  CreateOwnerWindow();
  auto pDlg = ShowDialog();
  ASSERT_NE(pDlg->GetNotifyWindow(), nullptr);
  pDlg->SendCancel();  // the job ended: its window no longer aborts anything
  DestroyWindow(m_owner.hwnd);
  PumpMessages();
  EXPECT_EQ(m_owner.abortsForClosedOwner.load(), 0);

  CreateOwnerWindow();
  pDlg = ShowDialog();
  DestroyWindow(m_owner.hwnd);
  PumpMessages();
  EXPECT_EQ(m_owner.abortsForClosedOwner.load(), 1);
  EXPECT_EQ(m_owner.closesForStackChange.load(), 0);
}

TEST_F(FileTransferOwner, AStackServerNoticeToTheHiddenWindowAsksTheOwnerToClose) {
  for (const WCHAR* notice : {u"WM_Stackserver_Down", u"WM_Stackserver_Resume"}) {
    auto pDlg = ShowDialog();
    const HWND hwndHidden = pDlg->GetHiddenWindow();
    ASSERT_NE(hwndHidden, nullptr);
    SendMessageW(hwndHidden, RegisterWindowMessageW(notice), 0, 0);
    pDlg->SendCancel();
    SendMessageW(hwndHidden, RegisterWindowMessageW(notice), 0, 0);  // gone with the window
    PumpMessages();
  }
  EXPECT_EQ(m_owner.closesForStackChange.load(), 2);
  EXPECT_EQ(m_owner.abortsAtNextStep.load(), 0);
}

}  // namespace
