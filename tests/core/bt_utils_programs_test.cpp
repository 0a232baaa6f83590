// CBtUtils helper programs: the command lines they build, what starts nothing, waits and exit
// codes, the control-panel applet's arguments and finding a running program by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/bt_utils.h"
#include "core_services_fixture.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/process/process.h"

namespace core_test {
namespace {

using zel::process::ProgramRun;
using zel::process::RegisterProgram;
using zel::process::StartRequests;

class ProgramsTest : public CoreServicesFixture {
 protected:
  // The host paths appear as files on the simulated drive C:. They have to exist because a program
  // or library that is not found starts nothing; what a runner does comes from the function
  // registered under its file name.
  void SetUp() override {
    CoreServicesFixture::SetUp();
    WriteHostFile("Windows/System32/RUNDLL32.EXE", "MZ");
    WriteHostFile("Windows/RUNDLL.EXE", "MZ");
    WriteHostFile("Windows/System32/shell32.dll", "MZ");
    WriteHostFile("Program Files/Veltrix/zelmodemsetup.dll", "MZ");
    // The runners capture copies of the shared pointers and not the fixture, so a program still
    // running after the test has ended keeps the list and the lock alive.
    for (const char16_t* runner : {u"rundll32.exe", u"rundll.exe"})
      RegisterProgram(runner, [lines = m_lines, lock = m_lock](const ProgramRun& run) {
        // Programs started without a wait can run at the same time as each other and as the test,
        // so the list is changed only under the lock.
        std::lock_guard<std::mutex> g(*lock);
        lines->push_back(run.commandLine);
        return DWORD{0};
      });
  }
  // Waits until no program of that file name runs any more.
  static void WaitForProgramsNamed(const char16_t* name) {
    // Each round opens one running instance, waits for its end and closes the handle in the loop's
    // last clause. Several instances are thus waited for one after another, until the name is no
    // longer found. SYNCHRONIZE is the access right that waiting needs.
    for (HANDLE h; (h = CBtUtils::OpenProcessByName(name, SYNCHRONIZE)) != nullptr; CloseHandle(h))
      WaitForSingleObject(h, INFINITE);
  }
  // The command lines of the runners, once they have all run.
  std::vector<std::u16string> RunnerLines() {
    // The waits come before the lock is taken: a runner needs that lock to finish, so waiting
    // while holding it would never end.
    WaitForProgramsNamed(u"rundll32.exe");
    WaitForProgramsNamed(u"rundll.exe");
    for (const auto& r : StartRequests()) EXPECT_TRUE(r.started);
    std::lock_guard<std::mutex> g(*m_lock);
    // Returns a copy made under the lock, which the caller can sort or compare freely.
    return *m_lines;
  }

  std::shared_ptr<std::vector<std::u16string>> m_lines = std::make_shared<std::vector<std::u16string>>();
  std::shared_ptr<std::mutex> m_lock = std::make_shared<std::mutex>();
};

TEST_F(ProgramsTest, LibraryCommandsRunTheSystemsRunnerWithTheLibraryQuoted) {
  const char16_t* library = u"C:\\Program Files\\Veltrix\\zelmodemsetup.dll";
  // The last argument picks the runner: FALSE takes RUNDLL32.EXE from the system folder, TRUE
  // takes RUNDLL.EXE from the Windows folder.
  EXPECT_TRUE(CBtUtils::RunDLLCommandAndWait(u"RunWIAIsInstalled 00:11:22:33:44:55", library, INFINITE, FALSE));
  EXPECT_TRUE(CBtUtils::RunDLLCommandAndWait(u"RnaDial My Entry", library, INFINITE, TRUE));
  const auto requests = StartRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].applicationName, u"C:\\Windows\\System32\\RUNDLL32.EXE") << "never found by a search";
  EXPECT_EQ(requests[1].applicationName, u"C:\\Windows\\RUNDLL.EXE");
  EXPECT_FALSE(requests[0].inheritHandles);
  // The comma follows the library's closing quote directly, and the command comes after it
  // unquoted, with its blanks kept. The first two literals have no comma between them and join
  // into one string, so the list has two elements.
  EXPECT_EQ(RunnerLines(),
            (std::vector<std::u16string>{
                u"\"C:\\Windows\\System32\\RUNDLL32.EXE\" \"C:\\Program Files\\Veltrix\\zelmodemsetup.dll\","
                u"RunWIAIsInstalled 00:11:22:33:44:55",
                u"\"C:\\Windows\\RUNDLL.EXE\" \"C:\\Program Files\\Veltrix\\zelmodemsetup.dll\",RnaDial My Entry"}));
}

TEST_F(ProgramsTest, LibraryCommandsStartNothingForLibrariesThatCannotBeUsed) {
  // This file exists, so the comma in its name is the only reason for it to be refused.
  WriteHostFile("odd,name.dll", "MZ");
  // A missing library and a folder are refused alike. The row with a quote inside the path would
  // end the quoted part early and turn the rest into further text for the runner.
  struct Case {
    const char16_t* command;
    const char16_t* library;
  } cases[] = {{u"Cmd", nullptr},
               {u"Cmd", u""},
               {u"Cmd", u"C:\\Program Files\\Veltrix\\missing.dll"},
               {u"Cmd", u"C:\\Program Files\\Veltrix"},  // a folder
               {u"Cmd", u"zelmodemsetup.dll"},            // relative: would come from the current folder
               {u"Cmd", u"C:\\odd,name.dll"},             // the runner splits at the comma
               {u"Cmd", u"C:\\Program Files\\Veltrix\\zelmodemsetup.dll\" x"},
               {nullptr, u"C:\\Program Files\\Veltrix\\zelmodemsetup.dll"}};
  for (const auto& c : cases) EXPECT_FALSE(CBtUtils::RunDLLCommandAndWait(c.command, c.library, INFINITE, FALSE));
  // The refusals happen before a start is attempted, so the request list stays empty.
  EXPECT_TRUE(StartRequests().empty());
}

TEST_F(ProgramsTest, ProgramsGetTheirPathQuotedAndTheArgumentsAfterOneBlank) {
  // No lock is needed here: each call waits without limit, so the program has ended before the
  // list is read.
  auto runs = std::make_shared<std::vector<std::u16string>>();
  RegisterProgram(u"wmdc.exe", [runs](const ProgramRun& run) {
    runs->push_back(run.commandLine);
    return DWORD{42};
  });
  WriteHostFile("Windows/WindowsMobile/wmdc.exe", "MZ");
  DWORD code = 0;
  EXPECT_TRUE(CBtUtils::RunExeAndWait(u"C:\\Windows\\WindowsMobile\\wmdc.exe", u"/show", INFINITE, &code));
  EXPECT_EQ(code, 42u);
  // The exit code pointer may be null. Null and empty arguments both give the quoted path alone,
  // with no blank after it.
  EXPECT_TRUE(CBtUtils::RunExeAndWait(u"C:\\Windows\\WindowsMobile\\wmdc.exe", nullptr, INFINITE, nullptr));
  EXPECT_TRUE(CBtUtils::RunExeAndWait(u"C:\\Windows\\WindowsMobile\\wmdc.exe", u"", INFINITE, nullptr));
  EXPECT_EQ(*runs, (std::vector<std::u16string>{u"\"C:\\Windows\\WindowsMobile\\wmdc.exe\" /show",
                                                u"\"C:\\Windows\\WindowsMobile\\wmdc.exe\"",
                                                u"\"C:\\Windows\\WindowsMobile\\wmdc.exe\""}));
}

TEST_F(ProgramsTest, ProgramsThatCannotBeStartedSafelyStartNothing) {
  RegisterProgram(u"tool.exe", [](const ProgramRun&) { return DWORD{0}; });
  WriteHostFile("Tools/tool.exe", "MZ");
  WriteHostFile("tool.exe", "MZ");
  const std::u16string path = u"C:\\Tools\\tool.exe";
  // The path has 17 characters, so 583 are added to reach 600 and, below, 495 to reach 512. The
  // limit counts path and arguments only: the longest accepted pair gives a command line of 515
  // characters with the two quotes and the blank.
  const std::u16string args600(600 - path.size(), u'a');
  const std::u16string argsToTheLimit(RUN_EXE_MAX_COMMAND_CHARS - path.size(), u'a');
  struct Case {
    const char16_t* path;
    const char16_t* arguments;
    BOOL started;
  } cases[] = {{nullptr, u"x", FALSE},
               {path.c_str(), args600.c_str(), FALSE},  // 600 characters together
               {path.c_str(), argsToTheLimit.c_str(), TRUE},  // 512 together
               {u"C:\\Tools\\missing.exe", nullptr, FALSE},
               {u"tool.exe", nullptr, FALSE},  // relative: never from the current folder
               {u"C:\\Tools\\tool.exe\" /evil", nullptr, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(CBtUtils::RunExeAndWait(c.path, c.arguments, INFINITE, nullptr), c.started);
  // Just the row at the limit led to a start request; the refused rows left none behind.
  EXPECT_EQ(StartRequests().size(), 1u);
}

TEST_F(ProgramsTest, AFiniteWaitGivesTheExitCodeOnlyOnceTheProgramEnded) {
  // A manual-reset event, not signalled at first, which holds the blocking program until the test
  // lets it go.
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  RegisterProgram(u"slow.exe", [release](const ProgramRun& run) {
    // Only the run that is given "block" waits. The one without arguments ends at once with code
    // 3, even while the first is still held.
    if (run.arguments.size() > 1) WaitForSingleObject(release, INFINITE);
    return DWORD{3};
  });
  WriteHostFile("slow.exe", "MZ");
  DWORD code = 0;
  // A wait of 0 returns at once and still reports TRUE, because the program did start. The code is
  // then STILL_ACTIVE and not an exit code.
  EXPECT_TRUE(CBtUtils::RunExeAndWait(u"C:\\slow.exe", u"block", 0, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(CBtUtils::RunExeAndWait(u"C:\\slow.exe", nullptr, 60000, &code));
  EXPECT_EQ(code, 3u) << "the program's own code, not 0, once it ended within the wait";
  // The order matters: without the signal the next line would wait for ever, and the handle may be
  // closed only after the program that waits on it has ended.
  SetEvent(release);
  WaitForProgramsNamed(u"slow.exe");
  CloseHandle(release);
}

TEST_F(ProgramsTest, ControlPanelPagesForServicesAndApplications) {
  // TRUE opens page 4 and FALSE page 5. The UUID is passed in decimal: 0x1105 becomes 4357, 0x1101
  // becomes 4353 and 0x1106 becomes 4358.
  CBtUtils::ConfigureServiceOrApp(TRUE, 0x1105, u"Object Push");
  CBtUtils::ConfigureServiceOrApp(FALSE, 0x1101, u"Serial Port");
  // The version is looked at on each call, so only the third command gets the form for Windows 98,
  // with "@0," before the quoted part. Its null name becomes an empty field between two commas.
  zel::system::SetOsVersion({.platformId = VER_PLATFORM_WIN32_WINDOWS, .major = 4, .minor = 10});
  CBtUtils::ConfigureServiceOrApp(TRUE, 0x1106, nullptr);
  const std::u16string prefix = u"\"C:\\Windows\\System32\\RUNDLL32.EXE\" \"C:\\Windows\\System32\\shell32.dll\",";
  // Started without waiting: the runners may run in any order.
  std::vector<std::u16string> lines = RunnerLines();
  // Sorting makes the comparison independent of the run order. The quote sorts before "@", so the
  // Windows 98 line comes last.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::u16string>{prefix + u"Control_RunDLL ZELCPL.cpl \",4,4357,Object Push,\"",
                                                prefix + u"Control_RunDLL ZELCPL.cpl \",5,4353,Serial Port,\"",
                                                prefix + u"Control_RunDLL ZELCPL.cpl @0,\",4,4358,,\""}));
}

TEST_F(ProgramsTest, NamesThatWouldChangeTheAppletsArgumentsOpenNothing) {
  // The name is put into a quoted list separated by commas. A quote would end that list early and
  // a comma would add a field, so even the harmless looking "Serial, COM3" is refused.
  for (const char16_t* name : {u"a\",9,9,\"", u"Serial, COM3", u"\""})
    CBtUtils::ConfigureServiceOrApp(TRUE, 0x1101, name);
  EXPECT_TRUE(StartRequests().empty());
}

TEST_F(ProgramsTest, RunningProgramsAreFoundByNameInAnyCase) {
  // The program stays up until its terminate event is signalled, so it can be found for as long as
  // the test needs it.
  RegisterProgram(u"ZelTexter.exe", [](const ProgramRun& run) {
    WaitForSingleObject(run.terminateEvent, INFINITE);
    return DWORD{0};
  });
  WriteHostFile("Program Files/Veltrix/ZelTexter.exe", "MZ");
  // The file exists and the program is registered, but nothing runs yet: only running processes
  // are searched.
  EXPECT_EQ(CBtUtils::OpenProcessByName(u"zeltexter.exe", PROCESS_TERMINATE), nullptr);
  // The wait of 0 leaves the program running; a wait without limit would never return here.
  EXPECT_TRUE(CBtUtils::RunExeAndWait(u"C:\\Program Files\\Veltrix\\ZelTexter.exe", nullptr, 0, nullptr));
  const HANDLE found = CBtUtils::OpenProcessByName(u"ZELTEXTER.EXE", PROCESS_ALL_ACCESS);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(CBtUtils::OpenProcessByName(u"ZelTexter", PROCESS_ALL_ACCESS), nullptr) << "the whole file name";
  EXPECT_EQ(CBtUtils::OpenProcessByName(nullptr, PROCESS_ALL_ACCESS), nullptr);
  EXPECT_TRUE(TerminateProcess(found, 0));
  // TerminateProcess only starts the end of a process, so the test waits for it before it closes
  // the handle. The handle's full access covers both terminating and waiting.
  EXPECT_EQ(WaitForSingleObject(found, INFINITE), WAIT_OBJECT_0);
  CloseHandle(found);
}

}  // namespace
}  // namespace core_test
