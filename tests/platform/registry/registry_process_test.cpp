// Processes: a writer killed with SIGKILL loses no write that had returned and leaves a sound
// database; writers in several processes share one file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"
#include "registry_test_files.h"

namespace {

// Forked children write numbered DWORD values under one key of a shared database file, and the
// parent inspects that file once they are gone. In the first test the child reports each returned
// write through a pipe; the parent kills it, drains the pipe and looks up each reported number. In
// the second, four children run to their own end and the parent counts the values. The parent
// switches to the in-memory registry before each fork, so a child inherits no open connection to
// the file, and it opens the file itself only after waitpid.
constexpr char16_t kKey[] = u"Software\\Durability";

// Round 2 and i 37 give "r2-37". The round takes a single character, so it must stay within 0 to
// 9.
std::u16string ValueName(int round, DWORD i) {
  std::u16string name = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + round)) + u"-";
  const std::string digits = std::to_string(i);
  name.append(digits.begin(), digits.end());
  return name;
}

// The child's loop: every write that returned is reported through the pipe. Never returns.
[[noreturn]] void WriteUntilKilled(const std::string& path, int round, int reportFd, DWORD limit) {
  // The child leaves through _exit, so it neither runs the exit handlers inherited from the parent
  // nor goes on with the parent's tests. The different codes tell the failing step.
  if (zel::registry::UseRegistryFile(path) != ERROR_SUCCESS) _exit(2);
  for (DWORD i = 0; i < limit; ++i) {
    const std::u16string name = ValueName(round, i);
    if (SHSetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), REG_DWORD, &i, 4) != ERROR_SUCCESS) _exit(3);
    // Four bytes fit well within PIPE_BUF, so a report reaches the pipe whole or not at all, even
    // under SIGKILL. A kill between the registry write and this line leaves a stored value without
    // a report, which the parent doesn't look for.
    if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
  _exit(0);
}

// Reads reports until `wanted` arrived (0: until the pipe closes). false on a stall of 30 s,
// which only a broken writer causes.
bool ReadReports(int fd, size_t wanted, std::vector<DWORD>* reports) {
  while (wanted == 0 || reports->size() < wanted) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return false;
    DWORD i = 0;
    const ssize_t n = read(fd, &i, sizeof i);
    // End of file is the goal while draining, but a failure while reports are still awaited,
    // because the child then ended too early.
    if (n == 0) return wanted == 0;
    if (n != static_cast<ssize_t>(sizeof i)) return false;
    reports->push_back(i);
  }
  return true;
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "";
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

TEST(RegistryProcesses, AKilledWriterLosesNoReturnedWrite) {
  TestDatabaseFile file;
  constexpr size_t kReportsBeforeKill = 150;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // The child opens its own connection; none is open here while it runs.
    ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(file.path(), round, fds[1], 1000000);
    }
    // While the parent holds this end open, the drain never sees the end of the pipe and runs into
    // the poll timeout.
    close(fds[1]);
    std::vector<DWORD> reports;
    const bool started = ReadReports(fds[0], kReportsBeforeKill, &reports);
    // The kill comes before the drain, since the pipe closes only when the child is gone. Reports
    // already in the pipe outlive it.
    kill(child, SIGKILL);
    const bool drained = ReadReports(fds[0], 0, &reports);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started && drained);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    EXPECT_EQ(IntegrityCheck(file.path()), "ok");
    ASSERT_EQ(zel::registry::UseRegistryFile(file.path()), ERROR_SUCCESS);
    for (DWORD i : reports) {
      const std::u16string name = ValueName(round, i);
      DWORD value = ~0u, size = 4;
      ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size),
                ERROR_SUCCESS)
          << "write " << i << " of " << reports.size();
      EXPECT_EQ(value, i);
    }
  }
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

TEST(RegistryProcesses, WritersInSeveralProcessesShareOneFile) {
  TestDatabaseFile file;
  constexpr int kWriters = 4;
  constexpr DWORD kWrites = 100;
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Reports go nowhere; the writer ends by itself after kWrites.
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull < 0) _exit(5);
      WriteUntilKilled(file.path(), w, devNull, kWrites);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  EXPECT_EQ(IntegrityCheck(file.path()), "ok");
  ASSERT_EQ(zel::registry::UseRegistryFile(file.path()), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // The writer's digit in each name prevents overwriting, so 4 writers with 100 values must leave
  // 400.
  EXPECT_EQ(values, kWriters * kWrites);
  RegCloseKey(key);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

}  // namespace
