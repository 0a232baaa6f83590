// ShellExecuteExW's stand-in: files open when they exist, URLs when their scheme has a
// handler, and every request is recorded as a shell action.
#include "platform/shell/shell_execute_ex.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/registry/test_registry.h"
#include "platform/shell/shell_actions.h"
#include "platform/shell/shell_execute.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Drives ShellExecuteExW with blocks built by Info and checks what each call leaves behind: the
// return value, the code in hInstApp, the last error after a failure, and the entry in the
// recorded actions. That record outlives a single test, so it is cleared before and after each
// one, which lets the checks index it from zero. The sandbox base is set up before the host file
// is written and torn down last. The scoped registry member holds the classes that decide whether
// a URL scheme has a handler.
class ShellExecuteExTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::shell::ClearShellActions();
    WriteHostFile("copy/photo.jpg", "j");
  }
  void TearDown() override {
    zel::shell::ClearShellActions();
    SandboxTest::TearDown();
  }
  static SHELLEXECUTEINFOW Info(LPCWSTR verb, LPCWSTR file) {
    // Value-initialising leaves hInstApp null, so a code found there later was put there by the
    // call.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_DOENVSUBST;
    info.hwnd = reinterpret_cast<HWND>(0x77);
    info.lpVerb = verb;
    info.lpFile = file;
    info.nShow = SW_SHOWNORMAL;
    return info;
  }
  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(ShellExecuteExTest, FilesAndUrlsOpenAsTheShellWouldOpenThem) {
  struct Case {
    const char16_t* verb;
    const char16_t* file;
    BOOL opened;
    INT_PTR answer;
    DWORD error;
  };
  const Case cases[] = {
      {nullptr, u"C:\\copy\\photo.jpg", TRUE, SHELL_EXECUTE_OPENED, 0},
      {u"open", u"C:\\copy\\gone.jpg", FALSE, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {nullptr, u"mailto:", FALSE, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
  };
  for (const Case& c : cases) {
    SHELLEXECUTEINFOW info = Info(c.verb, c.file);
    // Cleared for each row, so an error left by an earlier row cannot satisfy a later check.
    SetLastError(0);
    EXPECT_EQ(ShellExecuteExW(&info), c.opened);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), c.answer);
    if (!c.opened) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // Only this key changes between the refused mailto: row above and the successful call below.
  ASSERT_EQ(
      m_registry.Import("Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\mailto]\n\"URL Protocol\"=\"\"\n"),
      0u);
  SHELLEXECUTEINFOW mail = Info(nullptr, u"mailto:");
  EXPECT_TRUE(ShellExecuteExW(&mail)) << "a mail program is registered";

  const auto actions = zel::shell::RecordedShellActions();
  // Three table rows plus the mail call: failed requests are recorded too, which is why index 3 is
  // the second mailto: request.
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0].source, zel::shell::ShellActionSource::ShellExecuteEx);
  EXPECT_EQ(actions[0].verb, u"") << "the default verb";
  EXPECT_EQ(actions[0].file, u"C:\\copy\\photo.jpg");
  EXPECT_EQ(actions[0].owner, reinterpret_cast<HWND>(0x77));
  EXPECT_EQ(actions[1].verb, u"open");
  EXPECT_EQ(actions[3].file, u"mailto:");
}

TEST_F(ShellExecuteExTest, ABadBlockIsRefusedAndNotRecorded) {
  SHELLEXECUTEINFOW info = Info(nullptr, u"C:\\copy\\photo.jpg");
  // The file exists, so the wrong structure size alone causes the refusal.
  info.cbSize = 8;
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(ShellExecuteExW(nullptr));
  EXPECT_TRUE(zel::shell::RecordedShellActions().empty());
}

}  // namespace
