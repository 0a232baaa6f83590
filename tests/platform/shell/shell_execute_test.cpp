// ShellExecuteW's stand-in: what it records and how it answers for files that exist, files
// that do not, and scripted answers.
#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/win_error.h"
#include "platform/process/program_table.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Checks the answer and the recorded call for each ShellExecuteW request, going through Open so
// that only verb and file vary. A scripted answer is used up first; without one, the answer
// depends on whether the file exists and, for a program, whether it can run. Calls and the program
// table are global, so TearDown resets both before the sandbox goes away.
class ShellExecuteTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::shell::ClearShellExecuteCalls();
  }
  void TearDown() override {
    zel::shell::ClearShellExecuteCalls();
    zel::process::ResetProgramTable();
    SandboxTest::TearDown();
  }
  // ShellExecuteW returns its code in an HINSTANCE, so it is cast back to a number; values above
  // 32 mean success.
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
  // A null verb is recorded as absent, a state that the verb text alone could not tell from an
  // empty one.
  EXPECT_FALSE(calls[1].hasVerb);
  EXPECT_EQ(calls[1].result, SE_ERR_FNF);
}

TEST_F(ShellExecuteTest, ScriptedAnswersComeFirstInOrder) {
  WriteHostFile("docs/a.lnk", "L");
  zel::shell::ScriptShellExecuteResult(SE_ERR_ACCESSDENIED);
  zel::shell::ScriptShellExecuteResult(33);
  EXPECT_EQ(Open(u"open", u"C:\\docs\\a.lnk"), SE_ERR_ACCESSDENIED);
  // The file is missing, yet the answer is 33, because the script is consulted before the file.
  // The third call finds the script used up and goes back to the file check.
  EXPECT_EQ(Open(u"open", u"C:\\docs\\missing.lnk"), 33);
  EXPECT_EQ(Open(u"open", u"C:\\docs\\a.lnk"), SHELL_EXECUTE_OPENED);
}

TEST_F(ShellExecuteTest, OpeningAProgramStartsItWithItsPathQuotedAndTheParameters) {
  struct Started {
    std::mutex lock;
    std::vector<zel::process::ProgramRun> runs;
  };
  // The callback keeps its own shared reference, so the list stays alive for as long as the
  // program remains registered, even after the test body ends.
  auto started = std::make_shared<Started>();
  zel::process::RegisterProgram(u"tool.exe", [started](const zel::process::ProgramRun& run) {
    std::lock_guard<std::mutex> g(started->lock);
    started->runs.push_back(run);
    return DWORD{0};
  });
  WriteHostFile("apps/My Tool.exe", "MZ");
  WriteHostFile("apps/tool.exe", "MZ");
  EXPECT_EQ(Open(u"OPEN", u"C:\\apps\\tool.exe"), SHELL_EXECUTE_OPENED);
  // The file is present, so this is not SE_ERR_FNF; it fails because nothing is registered under
  // that program name.
  EXPECT_EQ(Open(u"open", u"C:\\apps\\My Tool.exe"), ERROR_BAD_FORMAT) << "no such program can run";
  EXPECT_EQ(Open(u"print", u"C:\\apps\\tool.exe"), SHELL_EXECUTE_OPENED) << "only recorded";
  std::vector<zel::process::ProgramRun> runs;
  // The program may run after ShellExecuteW has returned, so the list is polled up to 10000 times
  // with a 1 ms pause, copying it under the lock.
  for (int i = 0; i < 10000 && runs.empty(); ++i) {
    {
      std::lock_guard<std::mutex> g(started->lock);
      runs = started->runs;
    }
    if (runs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].commandLine, u"\"C:\\apps\\tool.exe\" -x");
  EXPECT_EQ(runs[0].currentDirectory, u"C:\\");
  const auto requests = zel::process::StartRequests();
  // The two open calls each made a request, the first started and the second failed.
  ASSERT_EQ(requests.size(), 2u) << "print starts nothing";
  EXPECT_TRUE(requests[0].started);
  EXPECT_FALSE(requests[1].started);
}

}  // namespace
