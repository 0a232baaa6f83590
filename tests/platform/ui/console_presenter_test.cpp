// The console presenter: the boxed text it draws, the default answer off a terminal, and
// the choices it reads when interactive.
#include "platform/ui/console_presenter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zel::ui {
namespace {

// An input stream with fixed contents and an output stream read back as text.
class ConsoleTest : public ::testing::Test {
 protected:
  // A temporary file is not a terminal, so a presenter writing to it takes its non-terminal path.
  // The file is removed when TearDown closes it.
  void SetUp() override { m_out = std::tmpfile(); }
  // m_in may be null here: tests that pass no input never open it, and a test that closes it
  // itself must set it to null, or it would be closed twice.
  void TearDown() override {
    std::fclose(m_out);
    if (m_in) std::fclose(m_in);
  }
  // fmemopen reads straight from the buffer it is given, so the text is kept in a member that
  // outlives the call. A second call replaces both the text and m_in, so the earlier stream must
  // be closed first.
  std::FILE* Input(const std::string& text) {
    m_inText = text;
    m_in = fmemopen(m_inText.data(), m_inText.size(), "r");
    return m_in;
  }
  // Returns all that was written to m_out so far, whichever presenter wrote it. The flush and
  // rewind are needed before a stream that was being written can be read from its start.
  std::string Output() {
    std::fflush(m_out);
    std::rewind(m_out);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_out)) > 0) text.append(buffer, n);
    return text;
  }
  // The default is the second button and the cancel button the third, so a test can tell the
  // default answer from the first button and from a cancel.
  static DialogModel Question() {
    DialogModel m;
    m.caption = u"Veltrix";
    m.text = u"Replace the file on the phone?";
    m.buttons = {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    m.defaultButton = IDNO;
    m.cancelButton = IDCANCEL;
    return m;
  }

  std::FILE* m_out = nullptr;
  std::FILE* m_in = nullptr;
  std::string m_inText;
};

// The input holds "1", which would mean Yes if it were read. The answer No and the missing
// "Choose" prompt show that it was not.
TEST_F(ConsoleTest, NonTerminalInputTakesTheDefaultAndSaysSo) {
  ConsolePresenter presenter(Input("1\n"), m_out);  // a memory stream is no terminal
  const DialogAnswer answer = presenter.Show(Question());
  EXPECT_EQ(answer.button, IDNO);
  const std::string out = Output();
  EXPECT_NE(out.find("| Veltrix"), std::string::npos);
  EXPECT_NE(out.find("| Replace the file on the phone?"), std::string::npos);
  // The ampersands that mark shortcut letters are dropped, the numbers follow the order of the
  // buttons from 1, and the star marks the default.
  EXPECT_NE(out.find("[1] Yes  [2] No*  [3] Cancel"), std::string::npos);
  EXPECT_NE(out.find("-> No (default answer)"), std::string::npos);
  EXPECT_EQ(out.find("Choose"), std::string::npos);
}

TEST_F(ConsoleTest, EveryLineOfTheBoxHasTheSameWidth) {
  ConsolePresenter presenter(nullptr, m_out, ConsolePresenter::Input::NonInteractive);
  DialogModel m = Question();
  // The 150 letters have no blank to wrap at, so the presenter has to split inside the word. The
  // newline must start a new row and not end up inside one.
  m.text = std::u16string(150, u'w') + u" short words after a very long one\nsecond paragraph";
  presenter.Show(m);
  const std::string out = Output();
  size_t start = 0, width = 0;
  int boxLines = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    // Rows of the box start with a bar and its borders with a plus. Other output, such as the line
    // stating the answer, has its own length and is left out.
    if (line.empty() || (line[0] != '|' && line[0] != '+')) continue;
    // The first box line sets the width that the later ones are compared with.
    if (width == 0) width = line.size();
    EXPECT_EQ(line.size(), width) << line;
    ++boxLines;
  }
  // Without a minimum count the test would also pass when no box was drawn, as the loop would then
  // compare nothing.
  EXPECT_GT(boxLines, 6);
  EXPECT_NE(out.find("second paragraph"), std::string::npos);
}

TEST_F(ConsoleTest, InteractiveReadsTheChosenButton) {
  // An empty line takes the default. In "x\n1\n" the bad line is skipped and the next one gives
  // Yes. In "9\n9\n9\n1\n" three bad lines use up the attempts, so the default No is returned and
  // the 1 that follows has no effect.
  struct Case {
    std::string input;
    int button;
  } cases[] = {{"1\n", IDYES}, {"3\n", IDCANCEL}, {"\n", IDNO}, {"", IDNO}, {"9\nx\n2\n", IDNO}, {"9\n9\n9\n1\n", IDNO},
               {"x\n1\n", IDYES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ConsolePresenter presenter(Input(c.input), m_out, ConsolePresenter::Input::Interactive);
    EXPECT_EQ(presenter.Show(Question()).button, c.button);
    // The next round's Input overwrites m_in, so this stream is closed now, and set to null so
    // that TearDown leaves it alone.
    std::fclose(m_in);
    m_in = nullptr;
  }
  // m_out collected the output of all rounds, so one look at the end is enough. The prompt counts
  // three buttons and names the default by its position, 2, not by its id.
  EXPECT_NE(Output().find("Choose (1-3, Enter for 2): "), std::string::npos);
}

TEST_F(ConsoleTest, InteractiveReadsRadioAndVerification) {
  DialogModel m = Question();
  m.kind = DialogKind::TaskDialog;
  m.radios = {{200, u"Phone"}, {201, u"Headset"}};
  m.defaultRadio = 200;
  m.verificationText = u"Do not ask again";
  // The lines are read in a fixed order: radio button, check box, then push button. Here 2 picks
  // the second radio, whose id is 201, y ticks the box and 1 is Yes.
  ConsolePresenter presenter(Input("2\ny\n1\n"), m_out, ConsolePresenter::Input::Interactive);
  const DialogAnswer answer = presenter.Show(m);
  EXPECT_EQ(answer.radio, 201);
  EXPECT_EQ(answer.verification, true);
  EXPECT_EQ(answer.button, IDYES);
  const std::string out = Output();
  // The dialog is drawn before the answers are read, so it marks the default radio, Phone,
  // although Headset is then chosen.
  EXPECT_NE(out.find("(*) 1. Phone"), std::string::npos);
  EXPECT_NE(out.find("( ) 2. Headset"), std::string::npos);
  EXPECT_NE(out.find("[ ] Do not ask again"), std::string::npos);
}

TEST_F(ConsoleTest, NonInteractiveKeepsRadioAndCheckBoxAsShown) {
  DialogModel m = Question();
  m.radios = {{200, u"Phone"}, {201, u"Headset"}};
  m.defaultRadio = 201;
  m.verificationText = u"Remember";
  m.verificationChecked = true;
  // A null input stream will do in this mode, as the answer comes from the model alone.
  ConsolePresenter presenter(nullptr, m_out, ConsolePresenter::Input::NonInteractive);
  const DialogAnswer answer = presenter.Show(m);
  EXPECT_EQ(answer.radio, 201);
  EXPECT_EQ(answer.verification, true);
}

TEST_F(ConsoleTest, TemplateControlsAreListed) {
  DialogModel m;
  m.kind = DialogKind::Template;
  m.caption = u"Rename";
  // Each control has an id, a text, a check state and whether it is enabled. The second is checked
  // and disabled, so both marks must follow its text.
  m.controls = {{1001, u"Phone", BST_UNCHECKED, true}, {1002, u"Remember", BST_CHECKED, false}};
  m.buttons = {{IDOK, u"OK"}};
  m.defaultButton = IDOK;
  ConsolePresenter presenter(nullptr, m_out, ConsolePresenter::Input::NonInteractive);
  EXPECT_EQ(presenter.Show(m).button, IDOK);
  const std::string out = Output();
  EXPECT_NE(out.find("#1001: Phone"), std::string::npos);
  EXPECT_NE(out.find("#1002: Remember [x] (disabled)"), std::string::npos);
}

TEST_F(ConsoleTest, ProgressIntoAFileWritesALinePerTenthAndNeverCancels) {
  ConsolePresenter presenter(nullptr, m_out, ConsolePresenter::Input::NonInteractive);
  ProgressState s;
  s.title = u"Sending";
  s.total = 100;
  s.lines[0] = u"notes.txt";
  EXPECT_FALSE(presenter.UpdateProgress(s));
  s.phase = ProgressState::Phase::Changed;
  // A hundred updates of one percent each must lead to a new line only when another tenth is
  // reached.
  for (ULONGLONG done = 1; done <= 100; ++done) {
    s.completed = done;
    EXPECT_FALSE(presenter.UpdateProgress(s));
  }
  s.phase = ProgressState::Phase::Closed;
  presenter.UpdateProgress(s);
  const std::string out = Output();
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the title.
  EXPECT_EQ(out.rfind("Sending\n", 0), 0u);
  // The bar has 30 cells, so 50 percent fills 15 of them.
  EXPECT_NE(out.find("[###############---------------]  50% notes.txt\n"), std::string::npos);
  EXPECT_NE(out.find("[##############################] 100% notes.txt\n"), std::string::npos);
  // The sum is 1 + 1 + 10 = 12, so closing at 100 percent adds no line of its own.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12);  // title, 0% and each tenth
}

TEST_F(ConsoleTest, ProgressOnATerminalRedrawsOneLineInPlace) {
  // A pseudo-terminal stands in for the user's terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals on this machine";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // The stream takes over the descriptor, so closing the stream closes the slave side as well.
  std::FILE* terminal = fdopen(slave, "w");
  ASSERT_NE(terminal, nullptr);
  {
    ConsolePresenter presenter(nullptr, terminal, ConsolePresenter::Input::NonInteractive);
    ProgressState s;
    s.title = u"Sending";
    s.total = 100;
    // The bar and percentage take 38 columns and the status gets 40, so this text is cut after
    // "far lo".
    s.lines[0] = u"Copying file 1 of 2 with a status far longer than the bar leaves room for";
    presenter.UpdateProgress(s);
    s.phase = ProgressState::Phase::Changed;
    s.completed = 50;
    s.lines[0] = u"Done";
    presenter.UpdateProgress(s);
    s.phase = ProgressState::Phase::Closed;
    presenter.UpdateProgress(s);
  }
  std::fclose(terminal);
  // Everything was written before: what the terminal holds is read without waiting.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(master);
  // The terminal turns each newline into "\r\n", while a lone "\r" goes back to the start of the
  // same line. "Done" has 4 characters and is padded with 36 blanks to 40, or the end of the
  // longer status would stay visible.
  EXPECT_EQ(out, "Sending\r\n"
                 "\r[------------------------------]   0% Copying file 1 of 2 with a status far lo"
                 "\r[###############---------------]  50% Done" + std::string(36, ' ') + "\r\n");
}

}  // namespace
}  // namespace zel::ui
