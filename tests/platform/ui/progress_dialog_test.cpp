// Progress dialogs: what the presenter sees and the user's cancel.
#include "platform/ui/progress_dialog.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/ui/scripted_presenter.h"

namespace zel::ui {
namespace {

using Phase = ProgressState::Phase;

// The scope object makes the scripted presenter current for the length of a test, so a dialog
// created in the test reports to it. Being declared last, it is destroyed before the fixture's own
// reference to the presenter.
class ProgressDialogTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
  ScopedPresenter m_scope{m_presenter};
};

TEST_F(ProgressDialogTest, PresenterSeesOpeningEveryChangeAndClosing) {
  ProgressDialog dialog;
  dialog.SetTitle(u"Sending files");  // before the start: kept, not shown
  EXPECT_TRUE(m_presenter->ProgressUpdates().empty());
  ASSERT_EQ(dialog.StartProgressDialog(nullptr, PROGDLG_NORMAL), S_OK);
  dialog.SetLine(1, u"notes.txt", FALSE);
  dialog.SetProgress(3, 10);
  dialog.SetProgress64(10, 10);
  dialog.StopProgressDialog();
  const auto updates = m_presenter->ProgressUpdates();
  // One update each for the opening, the line, the two progress calls and the closing. The title
  // set before the start adds none.
  ASSERT_EQ(updates.size(), 5u);
  EXPECT_EQ(updates[0].phase, Phase::Opened);
  EXPECT_EQ(updates[0].title, u"Sending files");
  EXPECT_EQ(updates[1].lines[0], u"notes.txt");
  EXPECT_EQ(updates[2].completed, 3u);
  EXPECT_EQ(updates[2].total, 10u);
  EXPECT_EQ(updates[3].completed, 10u);
  EXPECT_EQ(updates[4].phase, Phase::Closed);
  // All updates carry the same dialog value, which lets a presenter tell which dialog they belong
  // to.
  for (const auto& u : updates) EXPECT_EQ(u.dialog, updates[0].dialog);
  dialog.SetProgress(1, 2);  // stopped: nothing more is shown
  EXPECT_EQ(m_presenter->ProgressUpdates().size(), 5u);
}

TEST_F(ProgressDialogTest, UserCancelStaysCancelled) {
  // True for the value 2 alone. The dialog is still cancelled at 3, so it must remember the cancel
  // and not just pass on the latest reply.
  m_presenter->CancelProgressWhen([](const ProgressState& s) { return s.completed == 2; });
  ProgressDialog dialog;
  dialog.StartProgressDialog(nullptr, 0);
  dialog.SetProgress(1, 4);
  EXPECT_FALSE(dialog.HasUserCancelled());
  dialog.SetProgress(2, 4);
  EXPECT_TRUE(dialog.HasUserCancelled());
  dialog.SetProgress(3, 4);
  EXPECT_TRUE(dialog.HasUserCancelled());
}

TEST_F(ProgressDialogTest, NoCancelDialogIsNeverCancelled) {
  // The presenter asks for a cancel at every update, so only PROGDLG_NOCANCEL can keep the dialog
  // from being cancelled.
  m_presenter->CancelProgressWhen([](const ProgressState&) { return true; });
  ProgressDialog dialog;
  dialog.StartProgressDialog(nullptr, PROGDLG_NOCANCEL | PROGDLG_MARQUEEPROGRESS);
  dialog.SetProgress(1, 2);
  EXPECT_FALSE(dialog.HasUserCancelled());
  const auto updates = m_presenter->ProgressUpdates();
  EXPECT_FALSE(updates.back().cancellable);
  EXPECT_TRUE(updates.back().marquee);
  EXPECT_EQ(updates.back().flags, PROGDLG_NOCANCEL | PROGDLG_MARQUEEPROGRESS);
}

TEST_F(ProgressDialogTest, MisuseIsRefused) {
  ProgressDialog dialog;
  // 0 and 4 lie just outside the valid line numbers 1 to 3.
  EXPECT_EQ(dialog.SetLine(0, u"x", FALSE), E_INVALIDARG);
  EXPECT_EQ(dialog.SetLine(4, u"x", FALSE), E_INVALIDARG);
  EXPECT_EQ(dialog.Timer(0), E_INVALIDARG);
  EXPECT_EQ(dialog.Timer(PDTIMER_RESET), S_OK);
  // The refused calls above must not prevent a first start, while a second start of a dialog
  // already shown has to fail.
  ASSERT_EQ(dialog.StartProgressDialog(nullptr, 0), S_OK);
  EXPECT_NE(dialog.StartProgressDialog(nullptr, 0), S_OK);
}

TEST_F(ProgressDialogTest, DestroyingAShownDialogClosesIt) {
  {
    ProgressDialog dialog;
    // There is no call to StopProgressDialog, so the closing update can only come from the
    // destructor at the end of this block.
    dialog.StartProgressDialog(nullptr, 0);
  }
  const auto updates = m_presenter->ProgressUpdates();
  // Just the opening and the closing.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[1].phase, Phase::Closed);
}

}  // namespace
}  // namespace zel::ui
