// The open-file dialog: the model the presenter is shown, cancelling, the checks the dialog
// makes on the chosen name (must exist, default extension, buffer size), and the console
// presenter's answers.
#include "platform/ui/open_file_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/ui/console_presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/platform/file/sandbox.h"

namespace zel::ui {
namespace {

// Tests GetOpenFileNameW against files in a sandbox, with a scripted presenter playing the user,
// and then the console presenter's own file prompt. Request builds a valid record, a test changes
// the field it is about, and Choose supplies the name typed. The function checks that name and
// either fills the caller's buffers, asks again or fails, which CommDlgExtendedError tells apart
// from a cancel. Filters are pairs of name and pattern, each ended by a null, with an empty string
// closing the list.
constexpr char16_t kFilters[] = u"Pictures\0*.png;*.jpg\0All files\0*.*\0";

// The chosen path travels as the text of the edit control edt1, together with the OK button.
DialogAnswer Choose(const std::u16string& path) {
  DialogAnswer answer;
  answer.button = IDOK;
  answer.texts[edt1] = path;
  return answer;
}

class OpenFileDialogTest : public file::SandboxTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, as the file below is written into the sandbox.
    SandboxTest::SetUp();
    WriteHostFile("pics/photo.png", "p");
  }

  // The record points into m_file, so each call clears and reuses the same buffer and an earlier
  // record should no longer be used. The buffer starts as all nulls, which means no name is
  // proposed.
  OPENFILENAMEW Request(DWORD maxFile = MAX_PATH) {
    m_file.assign(maxFile, u'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilters;
    ofn.lpstrFile = m_file.data();
    ofn.nMaxFile = maxFile;
    ofn.lpstrTitle = u"Send a picture";
    ofn.Flags = OFN_FILEMUSTEXIST;
    return ofn;
  }

  std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
  ScopedPresenter m_scope{m_presenter};
  std::u16string m_file;
};

TEST_F(OpenFileDialogTest, CancellingChoosesNothingAndIsNoError) {
  OPENFILENAMEW ofn = Request();
  // The buffer is input as well as output: this name must appear in the dialog's edit control.
  m_file[0] = u'a';  // the name the dialog starts with
  // Nothing is queued, so the presenter's default answer cancels the dialog.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  // The function returns false for a cancel and for a failure alike, and only a zero here marks
  // the cancel.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].model.templateId, FILEOPENORD);
  EXPECT_EQ(shown[0].model.caption, u"Send a picture");
  // Each filter pair becomes one line, with the pattern in brackets after the name.
  EXPECT_EQ(shown[0].model.text, u"Pictures (*.png;*.jpg)\nAll files (*.*)\n");
  ASSERT_EQ(shown[0].model.controls.size(), 1u);
  EXPECT_EQ(shown[0].model.controls[0].text, u"a");
}

TEST_F(OpenFileDialogTest, AChosenFileFillsTheBufferTheTitleAndTheOffsets) {
  OPENFILENAMEW ofn = Request();
  // Room for five characters and the terminator, so "photo.png" has to be cut.
  WCHAR title[6] = {};
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = 6;
  m_presenter->Answer(Choose(u"C:\\pics\\photo.png"));
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(ofn.lpstrFile), u"C:\\pics\\photo.png");
  // Offsets count characters from 0. "C:\pics\" has 8, so the name starts at 8, and "photo." adds
  // 6, so the extension starts at 14.
  EXPECT_EQ(ofn.nFileOffset, 8u);
  EXPECT_EQ(ofn.nFileExtension, 14u);
  EXPECT_EQ(std::u16string(title), u"photo") << "the title is cut to its buffer";
}

TEST_F(OpenFileDialogTest, AMissingFileIsRefusedAndTheDialogAsksAgain) {
  OPENFILENAMEW ofn = Request();
  // Each refused name uses up one queued answer, so the dialog is shown three times before the
  // call returns.
  m_presenter->Answer(Choose(u"C:\\pics\\missing.png"));
  m_presenter->Answer(Choose(u"C:\\pics"));  // a folder is no file either
  m_presenter->Answer(Choose(u"C:\\pics\\photo.png"));
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(ofn.lpstrFile), u"C:\\pics\\photo.png");
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].model.controls[0].text, u"C:\\pics\\missing.png") << "asked again with the name typed";
}

TEST_F(OpenFileDialogTest, ANameWithoutExtensionGetsTheDefaultOne) {
  OPENFILENAMEW ofn = Request();
  ofn.lpstrDefExt = u"png";
  // The name as typed does not exist. Only with the extension added does it meet
  // OFN_FILEMUSTEXIST, so the extension must come before that check.
  m_presenter->Answer(Choose(u"C:\\pics\\photo"));
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(ofn.lpstrFile), u"C:\\pics\\photo.png");
}

TEST_F(OpenFileDialogTest, APathLongerThanTheBufferFailsWithTheSizeNeeded) {
  OPENFILENAMEW ofn = Request(10);
  m_presenter->Answer(Choose(u"C:\\pics\\photo.png"));
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // The needed size is handed back in the first character of the name buffer, as the record has no
  // field for it.
  EXPECT_EQ(ofn.lpstrFile[0], 18) << "17 characters and the terminator";
  // The other nine of the ten characters must still be the nulls that Request put there.
  EXPECT_EQ(m_file.substr(1), std::u16string(9, u'\0')) << "nothing written past the size";
}

TEST_F(OpenFileDialogTest, BadRequestsAreRefusedBeforeShowingAnything) {
  OPENFILENAMEW ofn = Request();
  ofn.lStructSize = 20;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // A fresh record each time, so that only one field is wrong per call.
  ofn = Request();
  ofn.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  // Longer than the allowed filter size, so the search for the closing empty string has to stop at
  // the limit and must not run past the text.
  const std::u16string endless(OFN_MAX_FILTER_CHARS + 10, u'x');
  ofn = Request();
  ofn.lpstrFilter = endless.c_str();  // one string with no empty one after it
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  EXPECT_TRUE(m_presenter->Shown().empty());
}

TEST(ConsoleOpenFile, ReadsAPathOnlyWhenInteractive) {
  struct Case {
    std::string input;
    ConsolePresenter::Input mode;
    bool chosen;
    std::u16string path;
  };
  // More than the console prompt accepts as a path, and the result is no choice at all, not a
  // shortened path.
  const std::string tooLong(5000, 'x');
  for (const Case& c : {Case{"C:\\pics\\a.png\n", ConsolePresenter::Input::Interactive, true, u"C:\\pics\\a.png"},
                        Case{"C:\\pics\\a.png\n", ConsolePresenter::Input::NonInteractive, false, u""},
                        Case{"\n", ConsolePresenter::Input::Interactive, false, u""},
                        Case{tooLong + "\n", ConsolePresenter::Input::Interactive, false, u""}}) {
    // fmemopen needs a writable buffer, and the case is const. The copy must live until the stream
    // is closed.
    std::string text = c.input;
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    std::FILE* out = std::tmpfile();
    ConsolePresenter presenter(in, out, c.mode);
    FileDialogModel model;
    model.filters = {{u"Pictures", u"*.png"}};
    const FileDialogAnswer answer = presenter.ShowFileDialog(model);
    // Shortened so that a failure with the 5000-character input does not flood the log.
    EXPECT_EQ(answer.chosen, c.chosen) << c.input.substr(0, 20);
    EXPECT_EQ(answer.path, c.path);
    std::fclose(in);
    std::fclose(out);
  }
}

}  // namespace
}  // namespace zel::ui
