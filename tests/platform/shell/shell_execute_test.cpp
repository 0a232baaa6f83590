// ShellExecuteW's stand-in: what it records and how it answers for files that exist, files
// that do not, and scripted answers.
#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>

#include "tests/platform/file/sandbox.h"

namespace {

class ShellExecuteTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::shell::ClearShellExecuteCalls();
  }
  void TearDown() override {
    zel::shell::ClearShellExecuteCalls();
    SandboxTest::TearDown();
  }
  static INT_PTR Open(LPCWSTR verb, LPCWSTR file) {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file, u"-x", u"C:\\", SW_SHOWNORMAL));
  }
};

TEST_F(ShellExecuteTest, AnExistingFileOpensAndAMissingOneIsNotFound) {
  WriteHostFile("docs/a.lnk", "L");
  EXPECT_EQ(Open(u"open", u"C:\\docs\\a.lnk"), SHELL_EXECUTE_OPENED);
  EXPECT_EQ(Open(nullptr, u"C:\\docs\\missing.lnk"), SE_ERR_FNF);
  const auto calls = zel::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].verb, u"open");
  EXPECT_TRUE(calls[0].hasVerb);
  EXPECT_EQ(calls[0].file, u"C:\\docs\\a.lnk");
  EXPECT_EQ(calls[0].parameters, u"-x");
  EXPECT_EQ(calls[0].directory, u"C:\\");
  EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
  EXPECT_FALSE(calls[1].hasVerb);
  EXPECT_EQ(calls[1].result, SE_ERR_FNF);
}

TEST_F(ShellExecuteTest, ScriptedAnswersComeFirstInOrder) {
  WriteHostFile("docs/a.lnk", "L");
  zel::shell::ScriptShellExecuteResult(SE_ERR_ACCESSDENIED);
  zel::shell::ScriptShellExecuteResult(33);
  EXPECT_EQ(Open(u"open", u"C:\\docs\\a.lnk"), SE_ERR_ACCESSDENIED);
  EXPECT_EQ(Open(u"open", u"C:\\docs\\missing.lnk"), 33);
  EXPECT_EQ(Open(u"open", u"C:\\docs\\a.lnk"), SHELL_EXECUTE_OPENED);
}

}  // namespace
