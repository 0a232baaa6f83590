// The scripted presenter: recording, scripted answers, the stated default, thread safety.
#include "platform/ui/scripted_presenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace zel::ui {
namespace {

// Checks the scripted presenter that other dialog tests lean on. Answers are queued first, each
// Show takes the next one, and once the queue is empty the default answer is given. Every dialog
// is recorded with its answer and a flag telling whether it came from the script. Progress updates
// are recorded apart from the dialogs and are answered by a condition, not by the queue.
DialogModel Model(const char16_t* caption) {
  DialogModel m;
  m.caption = caption;
  m.buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
  return m;
}

TEST(ScriptedPresenterTest, AnswersFromTheScriptInOrderThenTheDefault) {
  ScriptedPresenter p;
  p.AnswerButton(IDOK);
  DialogAnswer second;
  // This model has no Retry button. The presenter returns the scripted answer as it stands,
  // without comparing it with the buttons shown.
  second.button = IDRETRY;
  second.verification = true;
  second.texts[1001] = u"typed";
  p.Answer(second);
  EXPECT_EQ(p.PendingAnswers(), 2u);
  EXPECT_EQ(p.Show(Model(u"one")).button, IDOK);
  const DialogAnswer got = p.Show(Model(u"two"));
  EXPECT_EQ(got.button, IDRETRY);
  EXPECT_EQ(got.verification, true);
  EXPECT_EQ(got.texts.at(1001), u"typed");
  EXPECT_EQ(p.Show(Model(u"three")).button, IDCANCEL);  // the script ran out
  const auto shown = p.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].model.caption, u"one");
  EXPECT_TRUE(shown[0].scripted);
  EXPECT_TRUE(shown[1].scripted);
  EXPECT_EQ(shown[2].model.caption, u"three");
  EXPECT_FALSE(shown[2].scripted);
  EXPECT_EQ(shown[2].answer.button, IDCANCEL);
}

TEST(ScriptedPresenterTest, DefaultAnswerCanBeChanged) {
  ScriptedPresenter p;
  DialogAnswer yes;
  yes.button = IDYES;
  p.SetDefaultAnswer(yes);
  EXPECT_EQ(p.Show(Model(u"x")).button, IDYES);
  // A default set by the test is still a default, so the record does not count it as scripted.
  EXPECT_FALSE(p.Shown()[0].scripted);
}

TEST(ScriptedPresenterTest, ProgressCancelsFromTheFirstMatchingChange) {
  ScriptedPresenter p;
  ProgressState s;
  // With no condition set, an update never cancels, yet it is recorded: it is the first of the
  // three counted below.
  EXPECT_FALSE(p.UpdateProgress(s));
  p.CancelProgressWhen([](const ProgressState& state) { return state.completed >= 50; });
  s.completed = 10;
  EXPECT_FALSE(p.UpdateProgress(s));
  s.completed = 50;
  EXPECT_TRUE(p.UpdateProgress(s));
  EXPECT_EQ(p.ProgressUpdates().size(), 3u);
}

TEST(ScriptedPresenterTest, DialogsFromManyThreadsAreAllRecorded) {
  ScriptedPresenter p;
  // Half as many answers as dialogs: 4 threads show 20 each, 80 in all, so 40 take a scripted
  // answer and 40 the default. An answer lost or given twice would change the second count.
  for (int i = 0; i < 40; ++i) p.AnswerButton(IDOK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) p.Show(Model(u"t"));
    });
  // All threads must have finished before the record is read, or the counts could fall short.
  for (auto& t : threads) t.join();
  const auto shown = p.Shown();
  EXPECT_EQ(shown.size(), 80u);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& r) { return r.scripted; }), 40);
}

TEST(ScriptedPresenterTest, ScopedPresenterPutsThePreviousBack) {
  auto outer = std::make_shared<ScriptedPresenter>();
  ScopedPresenter a(outer);
  {
    auto inner = std::make_shared<ScriptedPresenter>();
    // Replaces the outer presenter until the end of this block, where its destructor makes the
    // outer one current again.
    ScopedPresenter b(inner);
    EXPECT_EQ(CurrentPresenter(), inner);
  }
  EXPECT_EQ(CurrentPresenter(), outer);
}

}  // namespace
}  // namespace zel::ui
