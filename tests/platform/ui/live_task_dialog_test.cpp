// The live task dialog: it stays up on its thread while TDM_ messages from another thread
// change it, shows each change to the presenter, and ends on a press, WM_CLOSE or a button the
// presenter presses; a dialog without a progress bar stays modal.
#include "platform/ui/live_task_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/win_error.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/ui/task_dialog_messages.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace {

struct Seen {
  std::atomic<HWND> hwnd{nullptr};
  std::atomic<int> created{0}, destroyed{0}, clicked{0};
  std::atomic<bool> keepOpen{false};
};

HRESULT Callback(HWND hwnd, UINT msg, WPARAM w, LPARAM, LONG_PTR data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  if (msg == TDN_CREATED) {
    seen->hwnd = hwnd;
    ++seen->created;
  }
  if (msg == TDN_DESTROYED) ++seen->destroyed;
  if (msg == TDN_BUTTON_CLICKED) {
    seen->clicked = static_cast<int>(w);
    if (seen->keepOpen.exchange(false)) return S_FALSE;
  }
  return S_OK;
}

class LiveTaskDialogTest : public ::testing::Test {
 protected:
  LiveTaskDialogTest() {
    m_config.cbSize = sizeof m_config;
    m_config.dwFlags = TDF_SHOW_MARQUEE_PROGRESS_BAR | TDF_ALLOW_DIALOG_CANCELLATION;
    m_config.pszWindowTitle = u"Title";
    m_config.pszMainInstruction = u"Working";
    m_config.cButtons = 1;
    m_config.pButtons = &m_button;
    m_config.pfCallback = &Callback;
    m_config.lpCallbackData = reinterpret_cast<LONG_PTR>(&m_seen);
  }
  // Runs the dialog on its own thread; answers the button it ended with.
  void RunOnThread() {
    m_thread = std::thread([this] { m_result = TaskDialogIndirect(&m_config, &m_pressed, nullptr, nullptr); });
    for (int i = 0; i < 10000 && !m_seen.hwnd.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(m_seen.hwnd.load(), nullptr);
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  ~LiveTaskDialogTest() override { Join(); }

  TASKDIALOG_BUTTON m_button{1001, u"Cancel"};
  TASKDIALOGCONFIG m_config{};
  Seen m_seen;
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scope{m_presenter};
  std::thread m_thread;
  HRESULT m_result = E_FAIL;
  int m_pressed = 0;
};

TEST_F(LiveTaskDialogTest, MessagesFromAnotherThreadChangeWhatThePresenterSees) {
  RunOnThread();
  const HWND dialog = m_seen.hwnd.load();
  EXPECT_TRUE(IsWindow(dialog));
  SendMessageW(dialog, TDM_SET_MARQUEE_PROGRESS_BAR, FALSE, 0);
  SendMessageW(dialog, TDM_SET_PROGRESS_BAR_RANGE, 0, MAKELONG(0, 1));
  SendMessageW(dialog, TDM_SET_PROGRESS_BAR_POS, 1, 0);
  SendMessageW(dialog, TDM_ENABLE_BUTTON, 1001, FALSE);
  SendMessageW(dialog, TDM_UPDATE_ELEMENT_TEXT, TDE_MAIN_INSTRUCTION, reinterpret_cast<LPARAM>(u"Done it"));
  HWND button = FindWindowExW(dialog, nullptr, kTaskDialogButtonClass, nullptr);
  ASSERT_NE(button, nullptr);
  SendMessageW(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Close"));
  const zel::ui::LiveDialogState last = m_presenter->LiveUpdates().back();
  EXPECT_EQ(last.model.instruction, u"Done it");
  EXPECT_EQ(last.model.buttons.front().text, u"Close");
  EXPECT_FALSE(last.marquee);
  EXPECT_EQ(last.rangeMax, 1);
  EXPECT_EQ(last.position, 1);
  EXPECT_EQ(last.disabledButtons.count(1001), 1u);
  // A disabled button cannot be pressed; closing still cancels.
  PostMessageW(dialog, TDM_CLICK_BUTTON, 1001, 0);
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  Join();
  EXPECT_EQ(m_result, S_OK);
  EXPECT_EQ(m_pressed, IDCANCEL);
  EXPECT_EQ(m_seen.destroyed.load(), 1);
  EXPECT_EQ(m_presenter->LiveUpdates().back().phase, zel::ui::LiveDialogState::Phase::Closed);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(m_presenter->Shown().empty());  // never shown as a modal dialog
}

TEST_F(LiveTaskDialogTest, PresenterPressesAButtonAndTheCallbackMayRefuseIt) {
  m_seen.keepOpen = true;
  int presses = 0;
  m_presenter->PressLiveWhen([&](const zel::ui::LiveDialogState& s) {
    return s.model.instruction == u"Ready" && presses++ < 2 ? 1001 : 0;
  });
  RunOnThread();
  SendMessageW(m_seen.hwnd.load(), TDM_UPDATE_ELEMENT_TEXT, TDE_MAIN_INSTRUCTION, reinterpret_cast<LPARAM>(u"Ready"));
  // The first press is refused (S_FALSE); a change later the presenter presses again.
  for (int i = 0; i < 5000 && m_seen.keepOpen.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  SendMessageW(m_seen.hwnd.load(), TDM_UPDATE_ELEMENT_TEXT, TDE_MAIN_INSTRUCTION, reinterpret_cast<LPARAM>(u"Ready"));
  Join();
  EXPECT_EQ(m_pressed, 1001);
  EXPECT_EQ(m_seen.clicked.load(), 1001);
}

TEST_F(LiveTaskDialogTest, WithoutAProgressBarTheDialogStaysModal) {
  m_config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  m_presenter->AnswerButton(1001);
  EXPECT_FALSE(zel::ui::IsLiveTaskDialog(m_config));
  EXPECT_EQ(TaskDialogIndirect(&m_config, &m_pressed, nullptr, nullptr), S_OK);
  EXPECT_EQ(m_pressed, 1001);
  EXPECT_EQ(m_seen.hwnd.load(), nullptr);  // the modal form has no window
  EXPECT_TRUE(m_presenter->LiveUpdates().empty());
}

}  // namespace
