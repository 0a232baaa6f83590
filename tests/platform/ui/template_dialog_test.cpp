// Dialogs from templates: controls by id, the answer applied to them, the ending button.
#include "platform/ui/template_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/scripted_presenter.h"

namespace zel::ui {
namespace {

// Shows a TemplateDialog through a scripted presenter and checks what comes back: control values,
// the ending button and the model the presenter was given. The fixture sets up three controls and
// two buttons, with kLocked disabled to show which parts of an answer are dropped. Answers are
// queued before Show; a Show without one ends as Cancel.
constexpr int kName = 1001;
constexpr int kRemember = 1002;
constexpr int kLocked = 1003;

class TemplateDialogTest : public ::testing::Test {
 protected:
  TemplateDialogTest() : m_dialog(130, u"Rename device") {
    m_dialog.SetControlText(kName, u"Phone");
    m_dialog.SetCheck(kRemember, BST_UNCHECKED);
    m_dialog.SetControlText(kLocked, u"fixed");
    m_dialog.EnableControl(kLocked, false);
    // The true marks OK as the default button, which the model reports as defaultButton.
    m_dialog.AddButton(IDOK, u"OK", true);
    m_dialog.AddButton(IDCANCEL, u"Cancel");
  }
  std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
  ScopedPresenter m_scope{m_presenter};
  TemplateDialog m_dialog;
};

TEST_F(TemplateDialogTest, AnswerChangesEnabledControlsAndEndsWithItsButton) {
  DialogAnswer answer;
  answer.button = IDOK;
  // One text for each outcome: the enabled control takes it, the disabled one keeps its own, and
  // the unknown id is skipped without adding a control, so three remain.
  answer.texts = {{kName, u"My phone"}, {kLocked, u"changed"}, {4242, u"nowhere"}};
  answer.checks = {{kRemember, BST_CHECKED}};
  m_presenter->Answer(answer);
  EXPECT_EQ(m_dialog.Show(), IDOK);
  EXPECT_EQ(m_dialog.EndButton(), IDOK);
  EXPECT_EQ(m_dialog.ControlText(kName), u"My phone");
  EXPECT_EQ(m_dialog.Check(kRemember), BST_CHECKED);
  EXPECT_EQ(m_dialog.ControlText(kLocked), u"fixed");  // disabled: the user cannot type there
  EXPECT_EQ(m_dialog.ControlText(4242), u"");          // no such control
  EXPECT_EQ(m_dialog.Model().controls.size(), 3u);
}

TEST_F(TemplateDialogTest, PresenterSeesTheTemplateAndControlsAsSet) {
  m_dialog.Show();
  const DialogModel m = m_presenter->Shown().back().model;
  EXPECT_EQ(m.kind, DialogKind::Template);
  EXPECT_EQ(m.templateId, 130u);
  EXPECT_EQ(m.caption, u"Rename device");
  // Stops the test here on a mismatch, because the lines below index up to controls[2].
  ASSERT_EQ(m.controls.size(), 3u);
  EXPECT_EQ(m.controls[0].id, kName);
  EXPECT_EQ(m.controls[0].text, u"Phone");
  EXPECT_FALSE(m.controls[2].enabled);
  EXPECT_EQ(m.defaultButton, IDOK);
}

TEST_F(TemplateDialogTest, ClosingWithoutAnAnswerIsCancelAndChangesNothing) {
  EXPECT_EQ(m_dialog.Show(), IDCANCEL);
  EXPECT_EQ(m_dialog.ControlText(kName), u"Phone");
  EXPECT_FALSE(m_presenter->Shown().back().scripted);
  m_presenter->AnswerButton(777);  // not a button of this dialog: it was closed
  EXPECT_EQ(m_dialog.Show(), IDCANCEL);
}

}  // namespace
}  // namespace zel::ui
