// The apps bridge's shell utilities: the context menu of a file, running a command by verb
// (searched from the last command to the first), and the open-file dialog with its copy rule
// on older systems, the default extension and the caller's length.
#include "api/apps_shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/win_error.h"
#include "platform/module/module_registry.h"
#include "platform/shell/popup_menu.h"
#include "platform/shell/shell_actions.h"
#include "platform/shell/shell_folder.h"
#include "platform/ui/open_file_dialog.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/core/core_services_fixture.h"

namespace {

using orvapiM::BrowseForFile;
using orvapiM::GetShellUIObject;
using orvapiM::InvokeShellVerb;

// The tests only pass this value on and compare it with the recorded owner, so it needs no real
// window behind it.
const HWND kOwner = reinterpret_cast<HWND>(0x5150);

// Verbs, recorded actions and the registered shell module live outside the fixture, so they are
// put into a known state before each test and the verbs and actions are cleared again afterwards.
// The three files differ in what their extension offers: .txt and .doc can have a print command,
// while the file without an extension has none.
class AppsShellTest : public core_test::CoreServicesFixture {
 protected:
  void SetUp() override {
    CoreServicesFixture::SetUp();
    // The context menu test unregisters the shell module and does not put it back, so each test
    // has to register it for itself.
    zel::shell::RegisterShellModule();
    zel::shell::ResetContextMenuVerbs();
    zel::shell::ClearShellActions();
    WriteHostFile("local/letter.txt", "hello");
    WriteHostFile("local/report.doc", "doc");
    WriteHostFile("local/readme", "no extension");
  }
  void TearDown() override {
    zel::shell::ResetContextMenuVerbs();
    zel::shell::ClearShellActions();
    CoreServicesFixture::TearDown();
  }
};

// The failures are provoked in an order in which each one can still be told apart: first a file
// that is missing, then the export, then the whole module. Once the module is gone, a missing
// export could no longer be seen.
TEST_F(AppsShellTest, TheContextMenuOfAFileComesFromItsParentFolder) {
  IContextMenu* menu = nullptr;
  ASSERT_EQ(GetShellUIObject(u"C:\\local\\letter.txt", &menu), S_OK);
  ASSERT_NE(menu, nullptr);
  HMENU popup = CreatePopupMenu();
  EXPECT_TRUE(SUCCEEDED(menu->QueryContextMenu(popup, 0, 0, 0xFFFF, CMF_NORMAL)));
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  DestroyMenu(popup);
  menu->Release();

  // The pointer still holds the released menu at this point, so the null check below proves that a
  // failed call clears its output.
  EXPECT_EQ(GetShellUIObject(u"C:\\local\\missing.txt", &menu), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(menu, nullptr);
  ASSERT_TRUE(zel::module::SetExportMissing(zel::shell::kShellLibrary, zel::shell::kBindToParentExport, true));
  // The file exists here, so the error can only come from the export that was just marked as
  // missing.
  EXPECT_EQ(GetShellUIObject(u"C:\\local\\letter.txt", &menu), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  ASSERT_TRUE(zel::module::UnregisterModule(zel::shell::kShellLibrary));
  EXPECT_EQ(GetShellUIObject(u"C:\\local\\letter.txt", &menu), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

TEST_F(AppsShellTest, AVerbIsFoundFromTheLastCommandToTheFirstIgnoringCase) {
  // The entries have the indices 0 to 3. Two of them match "print" when case is ignored, and entry
  // 2 has neither verb nor text.
  zel::shell::SetContextMenuVerbs(u".doc",
                                  {{"print", u"&Print"}, {"open", u"&Open"}, {"", u""}, {"PRINT", u"Print &again"}});
  struct Case {
    const char16_t* verb;
    HRESULT expected;
  };
  // Without running, the result is the zero-based index of the command. "Print" gives 3 because
  // the search meets "PRINT" before it gets to index 0, and "open" gives 1. An empty verb fails
  // although entry 2 has an empty verb too.
  for (const Case& c : {Case{u"Print", 3}, Case{u"open", 1}, Case{u"properties", E_FAIL}, Case{u"", E_FAIL}})
    EXPECT_EQ(InvokeShellVerb(u"C:\\local\\report.doc", c.verb, FALSE, kOwner), c.expected);
  // E_FAIL is negative as an HRESULT, so a caller can tell it from an index, which is zero or
  // more.
  EXPECT_EQ(E_FAIL, static_cast<HRESULT>(0x80004005u));
  EXPECT_TRUE(zel::shell::RecordedShellActions().empty()) << "looking up runs nothing";

  // When the command is run the result is S_OK and not the index 3. The recorded verb has the
  // spelling of the menu's entry, not the one the caller passed.
  EXPECT_EQ(InvokeShellVerb(u"C:\\local\\report.doc", u"print", TRUE, kOwner), S_OK);
  const auto actions = zel::shell::RecordedShellActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].source, zel::shell::ShellActionSource::ContextMenu);
  EXPECT_EQ(actions[0].verb, u"PRINT") << "the last matching command runs";
  EXPECT_EQ(actions[0].file, u"C:\\local\\report.doc");
  EXPECT_EQ(actions[0].owner, kOwner);
}

TEST_F(AppsShellTest, PrintingAFileRecordsThePrintAction) {
  EXPECT_EQ(InvokeShellVerb(u"C:\\local\\letter.txt", u"print", TRUE, nullptr), S_OK);
  EXPECT_EQ(InvokeShellVerb(u"C:\\local\\readme", u"print", TRUE, nullptr), E_FAIL) << "no print command for its type";
  EXPECT_EQ(InvokeShellVerb(u"C:\\local\\gone.txt", u"print", TRUE, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  const auto actions = zel::shell::RecordedShellActions();
  // Of the three calls only the first gets as far as running a command, and the two failures leave
  // no record.
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].verb, u"print");
  EXPECT_EQ(actions[0].owner, nullptr);
}

// The scope puts the scripted presenter in place for the whole test. It is declared after the
// presenter because it is built from it, and so it is also destroyed first.
class BrowseForFileTest : public AppsShellTest {
 protected:
  // Builds the answer of a user who presses OK with this path in edt1, the file name field of the
  // dialog.
  static zel::ui::DialogAnswer Choose(const std::u16string& path) {
    zel::ui::DialogAnswer answer;
    answer.button = IDOK;
    answer.texts[edt1] = path;
    return answer;
  }
  static void UseWindows98() {
    zel::system::SetOsVersion({.platformId = VER_PLATFORM_WIN32_WINDOWS, .major = 4, .minor = 10});
  }

  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scope{m_presenter};
};

TEST_F(BrowseForFileTest, CancellingGivesNothing) {
  // The buffer starts with text so that an empty result shows that cancelling clears it. No answer
  // is queued, which counts as a cancel.
  WCHAR output[MAX_PATH] = u"old";
  EXPECT_FALSE(BrowseForFile(kOwner, u"Text\0*.txt\0", u"txt", output, MAX_PATH));
  EXPECT_EQ(output[0], 0);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  // The filter's pair of strings, a label and a pattern, reaches the presenter as one line with
  // the pattern in brackets.
  EXPECT_EQ(shown[0].model.text, u"Text (*.txt)\n");
  EXPECT_EQ(shown[0].model.style & OFN_FILEMUSTEXIST, OFN_FILEMUSTEXIST);
}

TEST_F(BrowseForFileTest, AChosenFileIsCopiedAndGetsTheDefaultExtensionWhenItHasNone) {
  struct Case {
    bool windows98;
    const char16_t* chosen;
    const char16_t* defExt;
    std::u16string expected;
  };
  // An extension that is already there wins over the default. "txt" and ".txt" both end in a
  // single dot, and a null default adds nothing.
  for (const Case& c : {Case{false, u"C:\\local\\letter.txt", u"doc", u"C:\\local\\letter.txt"},
                        Case{false, u"C:\\local\\readme", u"txt", u"C:\\local\\readme.txt"},
                        Case{true, u"C:\\local\\readme", u".txt", u"C:\\local\\readme.txt"},
                        Case{true, u"C:\\local\\readme", nullptr, u"C:\\local\\readme"}}) {
    // The version stays set between passes, so each pass starts from the default before it may
    // choose Windows 98.
    zel::system::SetOsVersion({});
    if (c.windows98) UseWindows98();
    m_presenter->Answer(Choose(c.chosen));
    WCHAR output[MAX_PATH] = {};
    EXPECT_TRUE(BrowseForFile(nullptr, u"All\0*.*\0", c.defExt, output, MAX_PATH)) << c.expected.size();
    EXPECT_EQ(std::u16string(output), c.expected);
  }
}

TEST_F(BrowseForFileTest, APathLongerThanTheCallersLengthIsNotCut) {
  // 19 characters: too long for 19 (the terminator needs one more) on either kind of system.
  for (bool windows98 : {false, true}) {
    zel::system::SetOsVersion({});
    if (windows98) UseWindows98();
    m_presenter->Answer(Choose(u"C:\\local\\letter.txt"));
    // The array is longer than the length passed below, so a write past that length lands on a '#'
    // and can be seen.
    WCHAR output[32];
    std::fill(std::begin(output), std::end(output), u'#');
    EXPECT_FALSE(BrowseForFile(nullptr, nullptr, nullptr, output, 19)) << windows98;
    EXPECT_EQ(output[0], 0) << windows98;
    EXPECT_EQ(output[19], u'#') << windows98 << ": nothing written past the length";
    m_presenter->Answer(Choose(u"C:\\local\\letter.txt"));
    // Twenty is the smallest length that works: 19 characters and the terminator.
    EXPECT_TRUE(BrowseForFile(nullptr, nullptr, nullptr, output, 20)) << windows98;
    EXPECT_EQ(std::u16string(output), u"C:\\local\\letter.txt");
  }
  // The default extension must fit as well.
  m_presenter->Answer(Choose(u"C:\\local\\readme"));
  WCHAR output[20] = {};
  // The chosen path has 15 characters and would fit into 16 with its terminator. With ".txt" it
  // needs 20, and the call then fails with an empty buffer and does not return the path without
  // its extension.
  EXPECT_FALSE(BrowseForFile(nullptr, nullptr, u"txt", output, 16));
  EXPECT_EQ(output[0], 0);
}

}  // namespace
