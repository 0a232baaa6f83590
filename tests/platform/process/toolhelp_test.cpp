// The process list: this process and the running stand-ins, and the snapshot calls' checks.
#include "platform/process/toolhelp.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/thread.h"
#include "program_fixture.h"

namespace process_test {
namespace {

struct Listed {
  DWORD id;
  std::u16string exe;
};

std::vector<Listed> List() {
  std::vector<Listed> listed;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return listed;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    listed.push_back({entry.th32ProcessID, entry.szExeFile});
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  CloseHandle(snapshot);
  return listed;
}

class ToolhelpTest : public ProgramFixture {};

TEST_F(ToolhelpTest, ListsThisProcessFirstThenRunningProgramsUntilTheyEnd) {
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  zel::process::RegisterProgram(u"ZelTray.exe", [release](const zel::process::ProgramRun&) {
    WaitForSingleObject(release, INFINITE);
    return DWORD{0};
  });
  PlaceImage("Tray/ZelTray.exe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(u"C:\\Tray\\ZelTray.exe", u"ZelTray", &info));
  auto listed = List();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, GetCurrentProcessId());
  EXPECT_FALSE(listed[0].exe.empty());
  EXPECT_EQ(listed[1].id, info.dwProcessId);
  EXPECT_EQ(listed[1].exe, u"ZelTray.exe") << "the file name only";
  SetEvent(release);
  Finish(info);
  // Finish returns only after the program's end, so a new snapshot has just this process left.
  listed = List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, GetCurrentProcessId());
  CloseHandle(release);
}

TEST_F(ToolhelpTest, RejectsOtherSnapshotsShortEntriesAndOtherHandles) {
  EXPECT_EQ(CreateToolhelp32Snapshot(0x8 /* modules */, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  // One byte less than the structure is enough for ERROR_BAD_LENGTH; the same snapshot works once
  // the size is right.
  entry.dwSize = sizeof entry - 1;
  EXPECT_FALSE(Process32FirstW(snapshot, &entry));
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
  entry.dwSize = sizeof entry;
  EXPECT_TRUE(Process32FirstW(snapshot, &entry));
  EXPECT_FALSE(Process32NextW(snapshot, &entry));
  EXPECT_TRUE(Process32FirstW(snapshot, &entry)) << "First starts over";
  CloseHandle(snapshot);
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(Process32FirstW(event, &entry));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

}  // namespace
}  // namespace process_test
