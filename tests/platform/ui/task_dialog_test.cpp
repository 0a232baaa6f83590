// Task dialogs: the model built from the config, results, the callback sequence.
#include "platform/ui/task_dialog.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/ui/scripted_presenter.h"

namespace zel::ui {
namespace {

// Runs TaskDialogIndirect against a scripted presenter instead of a screen. The fixture fills a
// small config, which the tests extend with buttons, radios, flags or a callback. Answers are
// queued on the presenter before the call, because the call returns only once the dialog has
// ended. Results are then read from the HRESULT and out parameters, from the models kept in
// Shown(), and from the notifications that Record collects.
class TaskDialogTest : public ::testing::Test {
 protected:
  TaskDialogTest() {
    // Has to match the struct's size before a call, or TaskDialogIndirect answers E_INVALIDARG.
    m_config.cbSize = sizeof m_config;
    m_config.pszWindowTitle = u"Veltrix";
    m_config.pszMainInstruction = u"Send the file?";
    m_config.pszContent = u"notes.txt to Phone";
  }
  // Reads the last model shown, so at least one dialog must have been shown before this is called;
  // back() on an empty list is undefined.
  std::vector<int> ButtonIds() const {
    std::vector<int> ids;
    const DialogModel shown = m_presenter->Shown().back().model;
    for (const auto& b : shown.buttons) ids.push_back(b.id);
    return ids;
  }
  TASKDIALOGCONFIG m_config{};
  std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
  // Must stay below m_presenter: members are initialized in declaration order, and this one is
  // built from that pointer.
  ScopedPresenter m_scope{m_presenter};
};

// These ids differ from the standard ones such as IDOK and IDCANCEL, so a result tells which kind
// of button ended the dialog.
const TASKDIALOG_BUTTON kButtons[] = {{100, u"&Send now"}, {101, u"Send &later"}};
const TASKDIALOG_BUTTON kRadios[] = {{200, u"Phone"}, {201, u"Headset"}, {202, u"Laptop"}};

TEST_F(TaskDialogTest, ModelCarriesTextsButtonsAndFlags) {
  m_config.pButtons = kButtons;
  m_config.cButtons = 2;
  m_config.dwCommonButtons = TDCBF_CANCEL_BUTTON | TDCBF_OK_BUTTON;
  m_config.dwFlags = TDF_USE_COMMAND_LINKS;
  m_config.nDefaultButton = 101;
  m_config.pszFooter = u"footer";
  m_config.pszExpandedInformation = u"details";
  m_config.pszMainIcon = TD_WARNING_ICON;
  int button = 0;
  ASSERT_EQ(TaskDialogIndirect(&m_config, &button, nullptr, nullptr), S_OK);
  EXPECT_EQ(button, IDCANCEL);  // unscripted
  const DialogModel m = m_presenter->Shown().back().model;
  EXPECT_EQ(m.kind, DialogKind::TaskDialog);
  EXPECT_EQ(m.caption, u"Veltrix");
  EXPECT_EQ(m.instruction, u"Send the file?");
  EXPECT_EQ(m.text, u"notes.txt to Phone");
  EXPECT_EQ(m.footer, u"footer");
  EXPECT_EQ(m.expandedText, u"details");
  // Custom buttons come first in array order, then the common ones. The common buttons are a bit
  // set, so naming Cancel before OK in the config does not change their order here.
  EXPECT_EQ(ButtonIds(), (std::vector<int>{100, 101, IDOK, IDCANCEL}));
  EXPECT_EQ(m.buttons[0].text, u"&Send now");
  EXPECT_EQ(m.defaultButton, 101);
  EXPECT_TRUE(m.commandLinks);
  // The icon constant is a small number stored in a pointer, -1 cut to 16 bits, and the model
  // keeps that number: 0xFFFF.
  EXPECT_EQ(m.mainIcon, 0xFFFF);
  EXPECT_TRUE(m.radios.empty());
  EXPECT_TRUE(m.verificationText.empty());
}

TEST_F(TaskDialogTest, ButtonResultsAndClosing) {
  // An answer that is not one of the dialog's buttons counts as closing it. That gives IDCANCEL
  // when a Cancel button or TDF_ALLOW_DIALOG_CANCELLATION permits it, otherwise the default
  // button. So 100 with OK and Cancel gives IDCANCEL, while IDCANCEL with Yes and No gives IDYES.
  struct Case {
    TASKDIALOG_COMMON_BUTTON_FLAGS common;
    TASKDIALOG_FLAGS flags;
    int answer;
    int result;
  } cases[] = {
      {0, 0, IDOK, IDOK},                                    // no buttons: OK alone
      {0, 0, IDCANCEL, IDOK},                                // which cannot be cancelled
      {0, TDF_ALLOW_DIALOG_CANCELLATION, IDCANCEL, IDCANCEL},
      {TDCBF_YES_BUTTON | TDCBF_NO_BUTTON, 0, IDNO, IDNO},
      {TDCBF_YES_BUTTON | TDCBF_NO_BUTTON, 0, IDCANCEL, IDYES},  // the default
      {TDCBF_RETRY_BUTTON | TDCBF_CLOSE_BUTTON, 0, IDCLOSE, IDCLOSE},
      {TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON, 0, 100, IDCANCEL},
  };
  for (const auto& c : cases) {
    // The cases share the same assertions, so the trace is what tells which row failed.
    SCOPED_TRACE(::testing::Message() << c.common << "/" << c.flags << " answer " << c.answer);
    m_config.dwCommonButtons = c.common;
    m_config.dwFlags = c.flags;
    m_presenter->AnswerButton(c.answer);
    int button = 0;
    ASSERT_EQ(TaskDialogIndirect(&m_config, &button, nullptr, nullptr), S_OK);
    EXPECT_EQ(button, c.result);
  }
}

TEST_F(TaskDialogTest, RadioAndVerificationResults) {
  m_config.pRadioButtons = kRadios;
  m_config.cRadioButtons = 3;
  m_config.nDefaultRadioButton = 201;
  m_config.pszVerificationText = u"Do not ask again";
  m_config.dwFlags = TDF_VERIFICATION_FLAG_CHECKED;
  int button = 0, radio = 0;
  BOOL verified = FALSE;
  // With no answer queued, the out values are the initial state of the config: default radio 201
  // and a checked box.
  ASSERT_EQ(TaskDialogIndirect(&m_config, &button, &radio, &verified), S_OK);
  EXPECT_EQ(radio, 201);  // unanswered: as shown
  EXPECT_TRUE(verified);
  const DialogModel m = m_presenter->Shown().back().model;
  EXPECT_EQ(m.defaultRadio, 201);
  EXPECT_EQ(m.radios.size(), 3u);
  EXPECT_EQ(m.verificationText, u"Do not ask again");
  EXPECT_TRUE(m.verificationChecked);

  // The answer differs from both initial states, 202 against 201 and unchecked against checked, so
  // the results can only come from it.
  DialogAnswer answer;
  answer.button = IDOK;
  answer.radio = 202;
  answer.verification = false;
  m_presenter->Answer(answer);
  ASSERT_EQ(TaskDialogIndirect(&m_config, &button, &radio, &verified), S_OK);
  EXPECT_EQ(button, IDOK);
  EXPECT_EQ(radio, 202);
  EXPECT_FALSE(verified);

  answer.radio = 999;  // not one of the radio buttons: ignored
  m_presenter->Answer(answer);
  ASSERT_EQ(TaskDialogIndirect(&m_config, &button, &radio, &verified), S_OK);
  // Back to the config's default, not the 202 that the variable still held from the call before:
  // no choice carries over between calls.
  EXPECT_EQ(radio, 201);
}

TEST_F(TaskDialogTest, NoDefaultRadioButtonLeavesNoneChosen) {
  m_config.pRadioButtons = kRadios;
  m_config.cRadioButtons = 3;
  m_config.dwFlags = TDF_NO_DEFAULT_RADIO_BUTTON;
  // Starts at -1 so that the 0 below proves the call wrote it.
  int radio = -1;
  ASSERT_EQ(TaskDialogIndirect(&m_config, nullptr, &radio, nullptr), S_OK);
  EXPECT_EQ(radio, 0);
}

struct Notifications {
  std::vector<std::pair<UINT, WPARAM>> seen;
  int refuseClicks = 0;
};

// The data argument is the address of a Notifications object handed over in lpCallbackData, so
// that object must outlive the TaskDialogIndirect call. S_FALSE for a button click keeps the
// dialog open; with refuseClicks at 1 the first click is refused and the second goes through.
HRESULT Record(HWND, UINT msg, WPARAM w, LPARAM, LONG_PTR data) {
  auto* n = reinterpret_cast<Notifications*>(data);
  n->seen.emplace_back(msg, w);
  if (msg == TDN_BUTTON_CLICKED && n->refuseClicks > 0) {
    --n->refuseClicks;
    return S_FALSE;
  }
  return S_OK;
}

TEST_F(TaskDialogTest, CallbackHearsTheDialogsLife) {
  Notifications n;
  m_config.pfCallback = &Record;
  m_config.lpCallbackData = reinterpret_cast<LONG_PTR>(&n);
  m_config.dwFlags = TDF_CALLBACK_TIMER;
  m_config.pRadioButtons = kRadios;
  m_config.cRadioButtons = 3;
  m_config.pszVerificationText = u"Remember";
  DialogAnswer answer;
  answer.button = IDOK;
  answer.radio = 201;
  answer.verification = true;
  answer.timerTicks = 2;
  m_presenter->Answer(answer);
  ASSERT_EQ(TaskDialogIndirect(&m_config, nullptr, nullptr, nullptr), S_OK);
  // Two ticks arrive as elapsed times, 200 and then 400. The radio and verification changes are
  // reported before the button that ends the dialog, and the 1 with the verification means
  // checked.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {TDN_DIALOG_CONSTRUCTED, 0}, {TDN_CREATED, 0},     {TDN_TIMER, 200},        {TDN_TIMER, 400},
      {TDN_RADIO_BUTTON_CLICKED, 201}, {TDN_VERIFICATION_CLICKED, 1}, {TDN_BUTTON_CLICKED, IDOK},
      {TDN_DESTROYED, 0}};
  EXPECT_EQ(n.seen, expected);
}

TEST_F(TaskDialogTest, RefusedClickShowsTheDialogAgain) {
  Notifications n;
  // The refused Retry uses up the first answer, so the second showing takes Cancel. That is why
  // two dialogs are recorded and the result is IDCANCEL.
  n.refuseClicks = 1;
  m_config.pfCallback = &Record;
  m_config.lpCallbackData = reinterpret_cast<LONG_PTR>(&n);
  m_config.dwCommonButtons = TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON;
  m_presenter->AnswerButton(IDRETRY);
  m_presenter->AnswerButton(IDCANCEL);
  int button = 0;
  ASSERT_EQ(TaskDialogIndirect(&m_config, &button, nullptr, nullptr), S_OK);
  EXPECT_EQ(button, IDCANCEL);
  EXPECT_EQ(m_presenter->Shown().size(), 2u);
}

TEST_F(TaskDialogTest, DialogThatNeverClosesFails) {
  Notifications n;
  // The 1001st click would be accepted and give S_OK, so E_FAIL shows that the call gave up
  // earlier. The out value stays untouched, yet the callback still hears TDN_DESTROYED.
  n.refuseClicks = 1000;
  m_config.pfCallback = &Record;
  m_config.lpCallbackData = reinterpret_cast<LONG_PTR>(&n);
  int button = -1;
  EXPECT_EQ(TaskDialogIndirect(&m_config, &button, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(button, -1);
  EXPECT_EQ(n.seen.back().first, TDN_DESTROYED);
}

TEST_F(TaskDialogTest, BadConfigIsAnInvalidArgument) {
  EXPECT_EQ(TaskDialogIndirect(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  TASKDIALOGCONFIG wrongSize = m_config;
  wrongSize.cbSize = 4;
  EXPECT_EQ(TaskDialogIndirect(&wrongSize, nullptr, nullptr, nullptr), E_INVALIDARG);
  // Each copy carries one fault only; here a count of 2 goes with a null button array.
  TASKDIALOGCONFIG missingButtons = m_config;
  missingButtons.cButtons = 2;
  EXPECT_EQ(TaskDialogIndirect(&missingButtons, nullptr, nullptr, nullptr), E_INVALIDARG);
  // Bad configs are turned down before the presenter is asked to show anything.
  EXPECT_TRUE(m_presenter->Shown().empty());
}

TEST_F(TaskDialogTest, TextsCanBeStringResources) {
  // The module table outlives a single test, so it is reset on entry and again at the end to keep
  // this registration away from others.
  module::ResetModuleTable();
  module::RegisterModule(u"zelres.dll", {}, {.strings = {{10, u"From resources"}, {11, u"Go"}}});
  const HMODULE res = LoadLibraryExW(u"zelres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // The text pointer holds a resource number instead of an address; it is looked up in the module
  // given as hInstance.
  const TASKDIALOG_BUTTON buttons[] = {{300, MAKEINTRESOURCEW(11)}};
  m_config.hInstance = res;
  m_config.pszMainInstruction = MAKEINTRESOURCEW(10);
  m_config.pButtons = buttons;
  m_config.cButtons = 1;
  ASSERT_EQ(TaskDialogIndirect(&m_config, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(m_presenter->Shown().back().model.instruction, u"From resources");
  EXPECT_EQ(m_presenter->Shown().back().model.buttons[0].text, u"Go");
  // One text that cannot be found fails the whole call instead of showing an empty string.
  m_config.pszContent = MAKEINTRESOURCEW(12);  // not there
  EXPECT_EQ(TaskDialogIndirect(&m_config, nullptr, nullptr, nullptr), E_INVALIDARG);
  module::ResetModuleTable();
}

}  // namespace
}  // namespace zel::ui
