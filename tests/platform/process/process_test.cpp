// Starting stand-in programs: finding the image, the failures, waits, exit codes, suspended
// starts, opening and terminating.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/kernel/thread.h"
#include "platform/process/process.h"
#include "platform/system/system_info.h"
#include "program_fixture.h"

namespace process_test {
namespace {

using zel::process::ProgramRun;
using zel::process::RegisterProgram;
using zel::process::StartRequests;

class ProcessTest : public ProgramFixture {};

TEST_F(ProcessTest, RunsTheProgramWithItsCommandLineAndReportsItsExitCode) {
  auto seen = std::make_shared<ProgramRun>();
  // Registered in upper case but placed on disk in lower case: the table lookup ignores case.
  RegisterProgram(u"TOOL.EXE", [seen](const ProgramRun& run) {
    *seen = run;
    return DWORD{7};
  });
  PlaceImage("Tools/tool.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\Tools\\tool.exe", u"\"C:\\Tools\\tool.exe\" -a \"b c\"", &info));
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_NE(info.dwThreadId, 0u);
  EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
  // Finish has to come before the reads of *seen below, because the program fills it while it runs
  // and the wait makes sure the copy is complete.
  EXPECT_EQ(Finish(info), 7u);
  EXPECT_EQ(seen->imagePath, u"C:\\Tools\\tool.exe");
  EXPECT_EQ(seen->commandLine, u"\"C:\\Tools\\tool.exe\" -a \"b c\"");
  // The raw command line arrives unchanged with its quotes, while the split form drops them and
  // keeps "b c" as one argument.
  EXPECT_EQ(seen->arguments, (std::vector<std::u16string>{u"C:\\Tools\\tool.exe", u"-a", u"b c"}));
  EXPECT_EQ(seen->currentDirectory, u"C:\\");
  EXPECT_EQ(seen->processId, info.dwProcessId);
  const auto requests = StartRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].started);
  EXPECT_EQ(requests[0].applicationName, u"C:\\Tools\\tool.exe");
  EXPECT_FALSE(requests[0].inheritHandles);
}

TEST_F(ProcessTest, EachFailureHasItsCodeAndIsLogged) {
  RegisterProgram(u"tool.exe", [](const ProgramRun&) { return DWORD{0}; });
  PlaceImage("Tools/tool.exe");
  // This file exists but has no table entry, which is what leads to ERROR_BAD_EXE_FORMAT below.
  // The directory named dir.exe gives ERROR_ACCESS_DENIED instead, although its name looks like a
  // program's.
  PlaceImage("Tools/other.exe");
  std::filesystem::create_directories(Host("Tools/dir.exe"));
  struct Case {
    const char16_t* application;
    const char16_t* currentDirectory;
    DWORD error;
  } cases[] = {{u"C:\\Tools\\missing.exe", nullptr, ERROR_FILE_NOT_FOUND},
               {u"C:\\Nowhere\\tool.exe", nullptr, ERROR_PATH_NOT_FOUND},
               {u"C:\\Tools\\other.exe", nullptr, ERROR_BAD_EXE_FORMAT},
               {u"C:\\Tools\\dir.exe", nullptr, ERROR_ACCESS_DENIED},
               {u"C:\\Tools\\tool.exe", u"C:\\Nowhere", ERROR_DIRECTORY}};
  for (const auto& c : cases) {
    std::u16string line = u"x";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Cleared so that a code left over from the previous round cannot pass for this round's
    // result.
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(c.application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, c.currentDirectory,
                                &startup, &info));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Refused starts are logged too, one entry for each case in the table, with started left false.
  const auto requests = StartRequests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (const auto& r : requests) EXPECT_FALSE(r.started);
}

TEST_F(ProcessTest, MissingRecordsAndOverlongCommandLinesAreInvalidParameters) {
  RegisterProgram(u"tool.exe", [](const ProgramRun&) { return DWORD{0}; });
  PlaceImage("Tools/tool.exe");
  std::u16string line = u"tool";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessW(u"C:\\Tools\\tool.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(CreateProcessW(u"C:\\Tools\\tool.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // One character over the limit. The image, the program and both records are valid in this call,
  // so the length alone decides.
  std::u16string longLine(MAX_COMMAND_LINE_CHARS + 1, u'a');
  EXPECT_FALSE(CreateProcessW(u"C:\\Tools\\tool.exe", longLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ProcessTest, BareNamesAreSearchedInTheOriginalsOrder) {
  auto images = std::make_shared<std::vector<std::u16string>>();
  auto lock = std::make_shared<std::mutex>();
  RegisterProgram(u"finder.exe", [images, lock](const ProgramRun& run) {
    std::lock_guard<std::mutex> g(*lock);
    images->push_back(run.imagePath);
    return DWORD{0};
  });
  // Each round places the program in one more folder, earlier in the search order.
  const struct {
    const char* hostFile;
    const char16_t* expected;
  } rounds[] = {{"Windows/finder.exe", u"C:\\Windows\\finder.exe"},
                {"Windows/System32/finder.exe", u"C:\\Windows\\System32\\finder.exe"},
                {"finder.exe", u"C:\\finder.exe"},
                {"Program Files/Veltrix/finder.exe", u"C:\\Program Files\\Veltrix\\finder.exe"}};
  // Files from earlier rounds stay in place, so the candidates pile up and only the right order
  // finds the newest one: in the third round both Windows folders still hold a finder.exe, yet
  // C:\finder.exe must win.
  for (const auto& round : rounds) {
    PlaceImage(round.hostFile);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start(nullptr, u"finder -x", &info));  // ".exe" is added to a name without one
    Finish(info);
  }
  ASSERT_EQ(images->size(), std::size(rounds));
  for (size_t i = 0; i < std::size(rounds); ++i) EXPECT_EQ((*images)[i], rounds[i].expected);
}

TEST_F(ProcessTest, TimedWaitEndsWhileTheProgramRunsAndTheExitCodeSaysStillActive) {
  // The program blocks on this event until the test sets it, so the 10 ms wait below times out
  // however the threads are scheduled.
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  RegisterProgram(u"waiter.exe", [release](const ProgramRun&) {
    WaitForSingleObject(release, INFINITE);
    return DWORD{5};
  });
  PlaceImage("waiter.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\waiter.exe", u"waiter", &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // GetExitCodeProcess succeeds for a running process as well and hands out STILL_ACTIVE, so its
  // success alone does not mean that the process has ended.
  EXPECT_EQ(code, STILL_ACTIVE);
  SetEvent(release);
  EXPECT_EQ(Finish(info), 5u);
  // The program waits on this event, so it is closed only after Finish has seen the program end.
  CloseHandle(release);
}

TEST_F(ProcessTest, SuspendedProgramRunsOnlyAfterResume) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  RegisterProgram(u"late.exe", [ran](const ProgramRun&) {
    *ran = true;
    return DWORD{1};
  });
  PlaceImage("late.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\late.exe", u"late", &info, CREATE_SUSPENDED));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10), WAIT_TIMEOUT);
  EXPECT_FALSE(*ran);
  // ResumeThread returns the suspend count from before the call; 1 means that this call lets the
  // thread run.
  EXPECT_EQ(ResumeThread(info.hThread), 1u);
  EXPECT_EQ(Finish(info), 1u);
  EXPECT_TRUE(*ran);

  *ran = false;
  ASSERT_TRUE(Start(u"C:\\late.exe", u"late", &info, CREATE_SUSPENDED));
  EXPECT_TRUE(TerminateProcess(info.hProcess, 6));
  // Finish also waits on the thread handle. The resume comes first so that a thread still held by
  // its suspension can end.
  ResumeThread(info.hThread);
  EXPECT_EQ(Finish(info), 6u);
  EXPECT_FALSE(*ran) << "ended before it was resumed: the program never runs";
}

TEST_F(ProcessTest, TerminateEndsTheProcessAtOnceAndTellsTheProgram) {
  auto sawTerminate = std::make_shared<std::atomic<bool>>(false);
  const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  RegisterProgram(u"tray.exe", [sawTerminate, started](const ProgramRun& run) {
    SetEvent(started);
    *sawTerminate = WaitForSingleObject(run.terminateEvent, INFINITE) == WAIT_OBJECT_0;
    return DWORD{9};  // too late: the process has already ended
  });
  PlaceImage("tray.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\tray.exe", u"tray", &info));
  // The program must have begun before it is terminated. Ended earlier, it might never run, as in
  // the suspended case above, and sawTerminate would stay false.
  WaitForSingleObject(started, INFINITE);
  CloseHandle(started);
  const HANDLE opened = OpenProcess(PROCESS_TERMINATE, FALSE, info.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(TerminateProcess(opened, 3));
  // The first termination fixes the exit code: the second is refused, and neither its 4 nor the
  // program's own 9 replaces the 3.
  EXPECT_FALSE(TerminateProcess(opened, 4));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(opened);
  EXPECT_EQ(Finish(info), 3u);
  // The process ends before the program returns, so the wait on the process handle is not enough
  // here. The wait on the thread handle in Finish is what puts this read after the program's
  // write.
  EXPECT_TRUE(*sawTerminate);
}

TEST_F(ProcessTest, OpenProcessFindsRunningProgramsAndThisProcessOnly) {
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  RegisterProgram(u"svc.exe", [release](const ProgramRun&) {
    WaitForSingleObject(release, INFINITE);
    return DWORD{0};
  });
  PlaceImage("svc.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\svc.exe", u"svc", &info));
  const HANDLE running = OpenProcess(SYNCHRONIZE, FALSE, info.dwProcessId);
  EXPECT_NE(running, nullptr);
  CloseHandle(running);
  SetEvent(release);
  const DWORD endedId = info.dwProcessId;
  Finish(info);
  // Once the program has ended and its handles are closed, its id no longer opens anything.
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, endedId), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  const HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  // A process handle is signalled only when its process ends, so a zero wait on this process's own
  // handle times out.
  EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(TerminateProcess(self, 1)) << "a stand-in cannot end the host";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  CloseHandle(self);
  CloseHandle(release);
}

TEST_F(ProcessTest, ProgramThatThrowsEndsWithTheUncaughtExceptionCode) {
  RegisterProgram(u"crash.exe", [](const ProgramRun&) -> DWORD { throw 1; });
  PlaceImage("crash.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\crash.exe", u"crash", &info));
  EXPECT_EQ(Finish(info), 0xE06D7363u);
}

}  // namespace
}  // namespace process_test
