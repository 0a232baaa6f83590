// The presenter zelcfg puts in front while a device's folders are open: every dialog reaches the
// one behind it, and only a box with nothing to choose becomes the failure's reason.
#include "tools/zelcfg/job_box_recorder.h"

#include <gtest/gtest.h>

#include "platform/ui/scripted_presenter.h"

namespace zelcfg {
namespace {

zel::ui::DialogModel Box(std::u16string text, std::vector<int> buttons) {
  zel::ui::DialogModel model;
  model.text = std::move(text);
  for (int id : buttons) model.buttons.push_back({id, u"x"});
  return model;
}

TEST(JobBoxRecorder, KeepsTheTextOfTellingBoxesAndPassesEveryDialogOn) {
  struct Case {
    zel::ui::DialogModel model;
    std::string reason;
  };
  zel::ui::DialogModel taskDialog = Box(u"Task", {IDOK});
  taskDialog.kind = zel::ui::DialogKind::TaskDialog;
  const Case cases[] = {
      {Box(u"The remote device does not offer a file transfer service.", {IDOK}),
       "The remote device does not offer a file transfer service."},
      // An item's box: its path, then the text; blank lines and line ends fall away.
      {Box(u"\\Photos\\harbour.jpg\r\n\r\nAccess denied. \n", {IDOK}), "\\Photos\\harbour.jpg: Access denied."},
      {Box(u"Replace the file?", {IDYES, IDNO}), ""},  // a question is no reason
      {Box(u"", {IDOK}), ""},
      {taskDialog, ""},
  };
  for (const Case& c : cases) {
    auto behind = std::make_shared<zel::ui::ScriptedPresenter>();
    behind->AnswerButton(c.model.buttons.front().id);
    JobBoxRecorder recorder(behind);
    EXPECT_EQ(recorder.Show(c.model).button, c.model.buttons.front().id);
    ASSERT_EQ(behind->Shown().size(), 1u);
    EXPECT_EQ(behind->Shown()[0].model.text, c.model.text);
    EXPECT_EQ(recorder.TakeReason(), c.reason);
    EXPECT_EQ(recorder.TakeReason(), "") << "a reason is told once";
  }
}

TEST(JobBoxRecorder, TheLastTellingBoxIsTheReason) {
  auto behind = std::make_shared<zel::ui::ScriptedPresenter>();
  JobBoxRecorder recorder(behind);
  recorder.Show(Box(u"first", {IDOK}));
  recorder.Show(Box(u"Go on?", {IDYES, IDNO}));
  recorder.Show(Box(u"second", {IDOK}));
  EXPECT_EQ(recorder.TakeReason(), "second");
}

}  // namespace
}  // namespace zelcfg
