// Message boxes: buttons per type, default and close answers, what the presenter is shown.
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/ui/scripted_presenter.h"

namespace zel::ui {
namespace {

// Drives MessageBoxW and MessageBoxA through a scripted presenter, which stands in for the user
// and records each dialog it is shown. Tests queue an answer with AnswerButton, call the function,
// then compare its result and the last recorded model. The scope object makes the presenter
// current while a test runs, and it is declared after the presenter so that it is destroyed first.
class MessageBoxTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
  ScopedPresenter m_scope{m_presenter};
};

// Keeps the order of the buttons, so a comparison also catches buttons that are right but
// misplaced.
std::vector<int> Ids(const DialogModel& m) {
  std::vector<int> ids;
  for (const auto& b : m.buttons) ids.push_back(b.id);
  return ids;
}

TEST_F(MessageBoxTest, EachTypeHasItsButtonsAndAnswers) {
  // Zero can serve as the marker because no button in the table has that id.
  constexpr int kUnscripted = 0;
  // The script may give an id the box does not have, and the result must still be one of its
  // buttons. A lone OK button turns the presenter's IDCANCEL into IDOK, and a Yes/No box turns it
  // into its default. MB_DEFBUTTON4 on a box of two buttons falls back to the first, so the
  // foreign answer IDOK gives IDYES.
  struct Case {
    UINT type;
    std::vector<int> buttons;
    int defaultButton;
    int answer;  // kUnscripted: the presenter's default (IDCANCEL)
    int result;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, kUnscripted, IDOK},
      {MB_OK, {IDOK}, IDOK, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, kUnscripted, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDOK, IDOK},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDIGNORE, IDIGNORE},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, kUnscripted, IDIGNORE},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDNO, IDNO},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, kUnscripted, IDCANCEL},
      {MB_YESNO, {IDYES, IDNO}, IDYES, IDYES, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, kUnscripted, IDNO},  // cannot be closed
      {MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO}, IDYES, IDOK, IDYES},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDRETRY, IDRETRY},
      {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, IDCONTINUE, IDCONTINUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << std::hex << c.type << " answer " << c.answer);
    // With nothing queued the presenter gives its own default answer, IDCANCEL, as if the user had
    // closed the box.
    if (c.answer != kUnscripted) m_presenter->AnswerButton(c.answer);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.result);
    // The record grows with each round, so the last entry belongs to this call.
    const DialogModel shown = m_presenter->Shown().back().model;
    EXPECT_EQ(Ids(shown), c.buttons);
    EXPECT_EQ(shown.defaultButton, c.defaultButton);
    EXPECT_EQ(shown.kind, DialogKind::MessageBox);
  }
}

TEST_F(MessageBoxTest, PresenterSeesTextCaptionAndStyle) {
  // Icon, topmost and foreground bits do not change the buttons, but they must reach the presenter
  // unaltered.
  const UINT style = MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND;
  m_presenter->AnswerButton(IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Pairing failed.\nTry again?", u"Veltrix", style), IDOK);
  const auto record = m_presenter->Shown().back();
  EXPECT_EQ(record.model.text, u"Pairing failed.\nTry again?");
  EXPECT_EQ(record.model.caption, u"Veltrix");
  EXPECT_EQ(record.model.style, style);
  EXPECT_EQ(record.model.style & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_TRUE(record.scripted);
}

TEST_F(MessageBoxTest, NullCaptionIsErrorAndNullTextIsEmpty) {
  MessageBoxW(nullptr, nullptr, nullptr, MB_OK);
  EXPECT_EQ(m_presenter->Shown().back().model.caption, u"Error");
  EXPECT_EQ(m_presenter->Shown().back().model.text, u"");
}

TEST_F(MessageBoxTest, UnknownButtonSetFails) {
  // Cleared first, so that the code checked below must come from this call.
  SetLastError(0);
  // Types 0 to 5 are the classic button sets and 6 is MB_CANCELTRYCONTINUE, so 7 is the first
  // value past them.
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
  EXPECT_TRUE(m_presenter->Shown().empty());
}

TEST_F(MessageBoxTest, NarrowTextGoesThroughTheAnsiCodePage) {
  m_presenter->AnswerButton(IDNO);
  // The byte 0xE9 is no valid UTF-8 at the end of a string, so the expected U+00E9 shows a
  // conversion by code page. The null caption becomes "Error" on this route too.
  EXPECT_EQ(MessageBoxA(nullptr, "Caf\xe9", nullptr, MB_YESNO), IDNO);
  EXPECT_EQ(m_presenter->Shown().back().model.text, u"Caf\u00e9");
  EXPECT_EQ(m_presenter->Shown().back().model.caption, u"Error");
}

}  // namespace
}  // namespace zel::ui
