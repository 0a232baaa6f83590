// MessageBoxIndirectW: the record's size check, texts given directly or as string resources of
// the record's module, and the same model MessageBoxW shows.
#include "platform/ui/message_box_indirect.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/module/resource_id.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"

namespace {

// Calls MessageBoxIndirectW with a scripted presenter in place of a real display. A test fills a
// record, queues the button to press, makes the call, then checks the returned button and the
// model that the presenter recorded. The module table is reset before and after each test, so a
// module registered in one does not reach the next.
class MessageBoxIndirectTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::module::ResetModuleTable(); }
  void TearDown() override { zel::module::ResetModuleTable(); }
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scope{m_presenter};
};

TEST_F(MessageBoxIndirectTest, ShowsTheRecordsTextsAndStyle) {
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.lpszText = u"Text";
  params.lpszCaption = u"Caption";
  params.dwStyle = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  m_presenter->AnswerButton(IDNO);
  EXPECT_EQ(MessageBoxIndirectW(&params), IDNO);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  zel::ui::DialogModel expected;
  // The expected model is built from the same texts and style by the builder itself, so the
  // record's route must give the same caption and text as direct arguments.
  ASSERT_TRUE(zel::ui::BuildMessageBoxModel(u"Text", u"Caption", params.dwStyle, &expected));
  EXPECT_EQ(shown[0].model.text, expected.text);
  EXPECT_EQ(shown[0].model.caption, expected.caption);
  EXPECT_EQ(shown[0].model.defaultButton, IDNO);
  EXPECT_EQ(shown[0].model.style, params.dwStyle);
}

TEST_F(MessageBoxIndirectTest, TextsMayBeStringResourcesOfTheModule) {
  // The braces map string ids to texts: 10 is the message and 11 the caption.
  zel::module::RegisterModule(u"texts.dll", {}, {.strings = {{10, u"From the module"}, {11, u"Its caption"}}});
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.hInstance = LoadLibraryW(u"texts.dll");
  // This is no real pointer but the number 10 in pointer form, to be looked up among the strings
  // of the module in hInstance.
  params.lpszText = MAKEINTRESOURCEW(10);
  params.lpszCaption = MAKEINTRESOURCEW(11);
  m_presenter->AnswerButton(IDOK);
  EXPECT_EQ(MessageBoxIndirectW(&params), IDOK);
  EXPECT_EQ(m_presenter->Shown()[0].model.text, u"From the module");
  EXPECT_EQ(m_presenter->Shown()[0].model.caption, u"Its caption");
  FreeLibrary(params.hInstance);
}

TEST_F(MessageBoxIndirectTest, AWrongRecordSizeOrNoRecordShowsNothing) {
  MSGBOXPARAMSW params{};
  // Eight bytes short of the real size, which must be refused.
  params.cbSize = sizeof params - 8;
  EXPECT_EQ(MessageBoxIndirectW(&params), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MessageBoxIndirectW(nullptr), 0);
  params.cbSize = sizeof params;
  // The size is valid again, so this failure can only come from the style: 0xF in the button bits
  // names no known set of buttons.
  params.dwStyle = 0xF;
  EXPECT_EQ(MessageBoxIndirectW(&params), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
  EXPECT_TRUE(m_presenter->Shown().empty());
}

}  // namespace
