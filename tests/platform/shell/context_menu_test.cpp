// Popup menus, the shell folders that parse a path and bind to its parent, and the context
// menu stand-in: its commands per file type, their verbs, and invoking one (recorded only).
#include <gtest/gtest.h>

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/shell/popup_menu.h"
#include "platform/shell/shell_actions.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_folder.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Exercises popup menus and the shell objects that fill them. A path is parsed by the desktop
// folder into an item list, SHBindToParent gives the parent folder and the last item, and the
// parent hands out the context menu for it. That menu puts its commands into a popup, names their
// verbs and, when invoked, adds an entry to a recorded list of shell actions. The verb table and
// that list are shared by the tests, so the fixture resets both around each one.
TEST(PopupMenu, KeepsItemsInOrderAndAnswersForSeparatorsAndBadHandles) {
  HMENU menu = CreatePopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING, 7, u"Seven"));
  EXPECT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 3, u"Three"));
  // With MF_BYCOMMAND the 7 is a command id and not a position. The menu grows from 7 to 3, 7 and
  // then to 3, separator, 7.
  EXPECT_TRUE(InsertMenuW(menu, 7, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));  // before "Seven"
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 0), 3u);
  EXPECT_EQ(GetMenuItemID(menu, 1), 0xFFFFFFFFu) << "a separator";
  EXPECT_EQ(GetMenuItemID(menu, 2), 7u);
  EXPECT_EQ(GetMenuItemID(menu, 3), 0xFFFFFFFFu) << "past the end";
  // No item has the id 99, and an insertion by command needs its target, so nothing is added.
  EXPECT_FALSE(InsertMenuW(menu, 99, MF_BYCOMMAND, 1, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
  EXPECT_TRUE(DestroyMenu(menu));
  // A count of 0 would be a valid answer for an empty menu, so a destroyed handle gives -1.
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST(PopupMenu, RefusesItemsPastItsLimit) {
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < MENU_MAX_ITEMS; ++i) ASSERT_TRUE(AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i), u"i"));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"one too many"));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  DestroyMenu(menu);
}

// Gives each test a sandbox with a text file and a file of another type, and helpers that fetch a
// context menu and list its verbs. Verbs and actions are reset in SetUp as well as in TearDown, so
// that entries left by other tests in the process do not count here.
class ShellFolderTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::shell::ResetContextMenuVerbs();
    zel::shell::ClearShellActions();
    WriteHostFile("docs/letter.txt", "hello");
    WriteHostFile("docs/data.bin", "01");
  }
  void TearDown() override {
    zel::shell::ResetContextMenuVerbs();
    zel::shell::ClearShellActions();
    SandboxTest::TearDown();
  }

  // The context menu of a path through the desktop and the parent folder, as callers get it.
  static HRESULT MenuOf(LPCWSTR path, IContextMenu** menu) {
    *menu = nullptr;
    IShellFolder* desktop = nullptr;
    EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    LPITEMIDLIST pidl = nullptr;
    HRESULT hr = desktop->ParseDisplayName(nullptr, nullptr, path, nullptr, &pidl, nullptr);
    desktop->Release();
    if (FAILED(hr)) return hr;
    IShellFolder* parent = nullptr;
    LPCITEMIDLIST child = nullptr;
    // child is not a copy but points into pidl, so the list may be freed only after GetUIObjectOf
    // has used the item.
    hr = SHBindToParent(pidl, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child);
    if (SUCCEEDED(hr)) {
      // The parent folder can be released right after this, since the returned menu holds its own
      // reference; the caller has to release the menu.
      hr = parent->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr, reinterpret_cast<void**>(menu));
      parent->Release();
    }
    ILFree(pidl);
    return hr;
  }

  // GetCommandString takes the command's offset from the first id.
  static std::vector<std::string> Verbs(IContextMenu* menu, HMENU popup, UINT idCmdFirst = 0) {
    std::vector<std::string> verbs;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
      const UINT id = GetMenuItemID(popup, i);
      char verb[64] = {};
      // A separator has no command to ask a verb for, so it goes into the list as "-", which lets
      // the tests compare its place too.
      if (id == 0xFFFFFFFFu) {
        verbs.push_back("-");
      } else {
        EXPECT_EQ(menu->GetCommandString(id - idCmdFirst, GCS_VERBA, nullptr, verb, sizeof verb), S_OK);
        verbs.emplace_back(verb);
      }
    }
    return verbs;
  }
};

TEST_F(ShellFolderTest, ParsingAPathGivesOneItemPerPartAndTheParentHoldsTheLast) {
  IShellFolder* desktop = nullptr;
  ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
  LPITEMIDLIST pidl = nullptr;
  ULONG eaten = 0;
  ULONG attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
  ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, u"C:\\docs\\letter.txt", &eaten, &pidl, &attributes), S_OK);
  // Counts the characters parsed, here the whole path: 3 for the drive, 5 for "docs\" and 10 for
  // "letter.txt".
  EXPECT_EQ(eaten, 18u);
  EXPECT_EQ(attributes, SFGAO_FILESYSTEM) << "a file is no folder";
  IShellFolder* parent = nullptr;
  LPCITEMIDLIST last = nullptr;
  // The parent can be asked for as a folder but not as a context menu; that comes from
  // GetUIObjectOf. The failed call leaves pidl usable for the next one.
  EXPECT_EQ(SHBindToParent(pidl, IID_IContextMenu, reinterpret_cast<void**>(&parent), &last), E_NOINTERFACE);
  ASSERT_EQ(SHBindToParent(pidl, IID_IShellFolder, reinterpret_cast<void**>(&parent), &last), S_OK);
  void* object = nullptr;
  EXPECT_EQ(parent->GetUIObjectOf(nullptr, 1, &last, IID_IShellFolder, nullptr, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_NE(last, nullptr);
  // The size counts its own two bytes and ten UTF-16 characters without a NUL, which makes 22.
  EXPECT_EQ(last->mkid.cb, 2u + 10u * 2u) << "the item of \"letter.txt\"";
  parent->Release();
  ILFree(pidl);

  struct Case {
    const char16_t* path;
    HRESULT expected;
  };
  // A full path to a missing file gets the file error, while a relative or empty path is refused
  // as an argument.
  for (const Case& c : {Case{u"C:\\docs\\missing.txt", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
                        Case{u"docs\\letter.txt", E_INVALIDARG}, Case{u"", E_INVALIDARG}}) {
    pidl = nullptr;
    EXPECT_EQ(desktop->ParseDisplayName(nullptr, nullptr, c.path, nullptr, &pidl, nullptr), c.expected);
    EXPECT_EQ(pidl, nullptr);
  }
  desktop->Release();
  EXPECT_EQ(SHBindToParent(nullptr, IID_IShellFolder, reinterpret_cast<void**>(&parent), &last), E_INVALIDARG);
}

TEST_F(ShellFolderTest, CommandsFollowTheFileType) {
  struct Case {
    const char16_t* path;
    std::vector<std::string> verbs;
  };
  WriteHostFile("docs/sub/x", "");
  for (const Case& c : {Case{u"C:\\docs\\letter.txt", {"open", "print", "-", "properties"}},
                        Case{u"C:\\docs\\data.bin", {"open", "-", "properties"}},
                        Case{u"C:\\docs\\sub", {"open", "explore", "-", "properties"}}}) {
    IContextMenu* menu = nullptr;
    ASSERT_EQ(MenuOf(c.path, &menu), S_OK);
    HMENU popup = CreatePopupMenu();
    const HRESULT hr = menu->QueryContextMenu(popup, 0, 100, 0xFFFF, CMF_NORMAL);
    // The success code carries the number of ids used. For the text file, four entries less one
    // separator give 3, so the next free id is 103.
    EXPECT_EQ(hr, MAKE_HRESULT(0, 0, c.verbs.size() - 1)) << "the separator takes no id";
    EXPECT_EQ(GetMenuItemID(popup, 0), 100u) << "ids start at idCmdFirst";
    EXPECT_EQ(Verbs(menu, popup, 100), c.verbs);
    DestroyMenu(popup);
    menu->Release();
  }
}

TEST_F(ShellFolderTest, CommandStringsAreBoundedAndUnknownCommandsRefused) {
  IContextMenu* menu = nullptr;
  ASSERT_EQ(MenuOf(u"C:\\docs\\letter.txt", &menu), S_OK);
  WCHAR wide[16] = {};
  // Offset 1 is the second command, and the size of 16 counts characters even though the buffer is
  // passed as LPSTR.
  EXPECT_EQ(menu->GetCommandString(1, GCS_VERBW, nullptr, reinterpret_cast<LPSTR>(wide), 16), S_OK);
  EXPECT_EQ(std::u16string(wide), u"print");
  // "print" needs six bytes with its NUL, so five are one too few and the call must fail instead
  // of cutting the verb short.
  char shortBuffer[5] = {};
  EXPECT_EQ(menu->GetCommandString(1, GCS_VERBA, nullptr, shortBuffer, sizeof shortBuffer),
            HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(menu->GetCommandString(9, GCS_VERBA, nullptr, shortBuffer, sizeof shortBuffer), E_INVALIDARG);
  // Offsets leave out the separator: 0 is open, 1 print and 2 properties. So 2 is the last valid
  // one, and 3 gives S_FALSE, which is a success code and has to be compared exactly.
  EXPECT_EQ(menu->GetCommandString(2, GCS_VALIDATEA, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(menu->GetCommandString(3, GCS_VALIDATEA, nullptr, nullptr, 0), S_FALSE);
  menu->Release();
}

TEST_F(ShellFolderTest, InvokingRecordsTheVerbFileAndOwnerAndRunsNothing) {
  IContextMenu* menu = nullptr;
  ASSERT_EQ(MenuOf(u"C:\\docs\\letter.txt", &menu), S_OK);
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  CMINVOKECOMMANDINFO invoke{};
  invoke.cbSize = sizeof invoke;
  invoke.hwnd = owner;
  // lpVerb holds either a string or, made this way, a command offset in place of the pointer.
  // Offset 1 is "print".
  invoke.lpVerb = MAKEINTRESOURCEA(1);
  EXPECT_EQ(menu->InvokeCommand(&invoke), S_OK);
  invoke.lpVerb = "OPEN";
  invoke.hwnd = nullptr;
  EXPECT_EQ(menu->InvokeCommand(&invoke), S_OK) << "verbs match ignoring case";
  invoke.lpVerb = "delete";
  EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG);
  invoke.lpVerb = MAKEINTRESOURCEA(7);
  EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG);
  // Too small for the structure, so the call is refused whatever the verb says.
  invoke.cbSize = 4;
  EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG);
  menu->Release();

  const auto actions = zel::shell::RecordedShellActions();
  // Five commands were invoked but only the two accepted ones are recorded, so a refused command
  // leaves no entry. The count is asserted because the entries are indexed below.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].source, zel::shell::ShellActionSource::ContextMenu);
  EXPECT_EQ(actions[0].verb, u"print");
  EXPECT_EQ(actions[0].file, u"C:\\docs\\letter.txt");
  EXPECT_EQ(actions[0].owner, owner);
  // The record holds the verb as the menu spells it, not the "OPEN" that the caller passed.
  EXPECT_EQ(actions[1].verb, u"open");
  EXPECT_EQ(actions[1].owner, nullptr);
  zel::shell::ClearShellActions();
  EXPECT_TRUE(zel::shell::RecordedShellActions().empty());
}

TEST_F(ShellFolderTest, ShellExecuteIsRecordedAsAShellActionToo) {
  ShellExecuteW(reinterpret_cast<HWND>(0x10), u"open", u"C:\\docs\\letter.txt", u"-p", nullptr, SW_SHOWNORMAL);
  const auto actions = zel::shell::RecordedShellActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].source, zel::shell::ShellActionSource::ShellExecute);
  EXPECT_EQ(actions[0].verb, u"open");
  EXPECT_EQ(actions[0].parameters, u"-p");
  EXPECT_EQ(actions[0].owner, reinterpret_cast<HWND>(0x10));
  // ShellExecuteW also keeps a list of its own calls, which the fixture does not clear, so it is
  // emptied here.
  zel::shell::ClearShellExecuteCalls();
}

TEST_F(ShellFolderTest, TestsSetTheCommandsOfAType) {
  // The type is given as ".Txt" and still applies to letter.txt, so extensions match ignoring
  // case. The new commands replace the built-in ones, including the separator and "properties".
  zel::shell::SetContextMenuVerbs(u".Txt", {{"edit", u"&Edit"}, {"Print", u"&Print"}});
  IContextMenu* menu = nullptr;
  ASSERT_EQ(MenuOf(u"C:\\docs\\letter.txt", &menu), S_OK);
  HMENU popup = CreatePopupMenu();
  // Only the commands whose ids fit the range are put in.
  EXPECT_EQ(menu->QueryContextMenu(popup, 0, 0, 0, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
  // First and last id were both 0, which leaves room for one command, so "Print" is left out.
  EXPECT_EQ(Verbs(menu, popup), (std::vector<std::string>{"edit"}));
  DestroyMenu(popup);
  popup = CreatePopupMenu();
  // The id range is wide open this time, so only the CMF_DEFAULTONLY flag can hold the menu down
  // to one command.
  EXPECT_EQ(menu->QueryContextMenu(popup, 0, 0, 0xFFFF, CMF_DEFAULTONLY), MAKE_HRESULT(0, 0, 1));
  EXPECT_EQ(Verbs(menu, popup), (std::vector<std::string>{"edit"})) << "the default command only";
  DestroyMenu(popup);
  menu->Release();
}

TEST_F(ShellFolderTest, TheShellLibraryExportsBindToParentOnceRegistered) {
  // Starts from a table without the shell library, so that the failed load below shows it is the
  // registration that makes it loadable.
  zel::module::ResetModuleTable();
  EXPECT_EQ(LoadLibraryW(zel::shell::kShellLibrary), nullptr);
  zel::shell::RegisterShellModule();
  HMODULE shell = LoadLibraryW(zel::shell::kShellLibrary);
  ASSERT_NE(shell, nullptr);
  // The export must be the very function that a direct call reaches, so both ways share one
  // behaviour.
  EXPECT_EQ(reinterpret_cast<zel::shell::PFN_SHBindToParent>(GetProcAddress(shell, zel::shell::kBindToParentExport)),
            &SHBindToParent);
  FreeLibrary(shell);
  // The module table is not part of the fixture, so the registration is undone here to keep it
  // from reaching other tests.
  zel::module::ResetModuleTable();
}

}  // namespace
