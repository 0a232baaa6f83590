// Storage: where the database lives, WAL mode, rows written by another program (checked,
// never trusted), foreign and read-only files, other writers, and threads sharing the registry.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"
#include "platform/registry/test_registry.h"
#include "registry_test_files.h"

using zel::registry::ScopedTestRegistry;
using zel::registry::UseRegistryFile;

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying it, so the name must outlive the object. The old value
  // is copied before setenv, which may invalidate what getenv returned. A null value unsets the
  // variable, while "" sets it to empty.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // An empty optional means the variable was not set before, which is different from set to an
  // empty string, so it is removed again rather than blanked.
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// Runs SQL through a connection of its own, so to the registry it acts like another program
// working on the same file. The result is the first non-empty text in column 0, or an empty string
// when the statement yields no rows.
std::string Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string first;
  char* message = nullptr;
  const int rc = sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int, char** values, char**) {
        auto* s = static_cast<std::string*>(out);
        if (s->empty() && values[0] != nullptr) *s = values[0];
        // A non-zero return would make SQLite abort the statement.
        return 0;
      },
      &first, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "") << " in " << sql;
  // The message stays null when nothing failed, and sqlite3_free accepts that.
  sqlite3_free(message);
  sqlite3_close(db);
  return first;
}

// Null in an environment field means the variable is unset, and "" means it is set but empty. The
// table needs both.
struct PathCase {
  const char* registryEnv;
  const char* xdgEnv;
  const char* home;
  const char* expected;
};

// The registry variable wins and is taken as it is, then the state folder, then the home folder.
// An empty registry variable counts as unset, and a relative state folder is passed over in favour
// of the home folder.
TEST(RegistryStorage, TheDefaultPathComesFromTheEnvironment) {
  const PathCase cases[] = {
      {"/data/reg.db", "/state", "/home/u", "/data/reg.db"},
      {nullptr, "/state", "/home/u", "/state/veltrix/registry.db"},
      {"", "/state", "/home/u", "/state/veltrix/registry.db"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/state/veltrix/registry.db"},
      {nullptr, "relative/state", "/home/u", "/home/u/.local/state/veltrix/registry.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv registry("VELTRIX_REGISTRY", c.registryEnv);
    ScopedEnv xdg("XDG_STATE_HOME", c.xdgEnv);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(zel::registry::DefaultRegistryPath(), c.expected);
  }
}

// Choosing the default registry touches nothing on disk. The first key creation makes the missing
// folders and the file, which is why existence is checked on both sides of that call.
TEST(RegistryStorage, TheDefaultFileIsOpenedOnFirstUseWithItsFolders) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "zel_registry_default_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  const std::string path = dir + "/nested/state/registry.db";
  {
    ScopedEnv env("VELTRIX_REGISTRY", path.c_str());
    zel::registry::UseDefaultRegistry();
    EXPECT_FALSE(std::filesystem::exists(path));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Default", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(path));
    // WAL mode is recorded in the database file itself, so a separate connection can see it.
    EXPECT_EQ(Exec(path, "PRAGMA journal_mode"), "wal");
    // Moves the registry off the file while the variable is still set, before the folder is
    // deleted.
    ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  }
  std::filesystem::remove_all(dir);
}

// A file that is not a registry, made at the test's path.
struct ForeignCase {
  const char* label;
  void (*make)(const std::string& path);
  DWORD expected;
};

void WriteText(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a database, just text that is long enough to have a header page", f);
  std::fclose(f);
}
// SQLite creates the missing file on opening it, so this statement makes a valid database with one
// table that the registry does not know.
void OtherProgramsDatabase(const std::string& path) { Exec(path, "CREATE TABLE notes(id INTEGER, body TEXT)"); }
// Leaves a valid database without tables, so the version number alone has to cause the refusal.
void LaterSchemaVersion(const std::string& path) { Exec(path, "PRAGMA user_version = 7"); }
void Folder(const std::string& path) { std::filesystem::create_directory(path); }

// The refusal has to last: after the failed switch, ordinary registry calls report the same cause
// instead of quietly working on some other store. The file's size, and for the foreign database
// its list of tables, show that nothing was added.
TEST(RegistryStorage, AForeignFileIsRefusedWithItsCauseAndLeftAsItWas) {
  const ForeignCase cases[] = {
      {"text file", WriteText, ERROR_NOT_REGISTRY_FILE},
      {"another program's tables, version 0", OtherProgramsDatabase, ERROR_NOT_REGISTRY_FILE},
      {"a later schema version", LaterSchemaVersion, ERROR_NOT_REGISTRY_FILE},
      {"a folder", Folder, ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDatabaseFile file;
    c.make(file.path());
    // A folder has no meaningful file size, so it gets 0 and the comparison below is skipped for
    // it.
    const auto before = std::filesystem::is_regular_file(file.path()) ? std::filesystem::file_size(file.path()) : 0;
    EXPECT_EQ(UseRegistryFile(file.path()), c.expected);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), static_cast<LSTATUS>(c.expected));
    // Ends the refused state, so the next case starts from a working registry.
    ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
    if (std::filesystem::is_regular_file(file.path())) {
      EXPECT_EQ(std::filesystem::file_size(file.path()), before);
      if (c.make == OtherProgramsDatabase) {
        EXPECT_EQ(Exec(file.path(), "SELECT group_concat(name) FROM sqlite_schema"), "notes");
      }
    } else {
      std::filesystem::remove(file.path());
    }
  }
  // Folders missing from an explicitly given path are not created, unlike those of the default
  // path.
  EXPECT_EQ(UseRegistryFile(::testing::TempDir() + "no/such/folder/registry.db"), ERROR_CANTOPEN);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

// Another process's writer holds the file's write lock for as long as the test needs.
class HeldWriteLock {
 public:
  // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for the first
  // write. SQLite locks per connection, so a second one in the same process is enough to act as a
  // foreign writer.
  explicit HeldWriteLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldWriteLock() {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
  }

 private:
  sqlite3* m_db = nullptr;
};

// The value is stored and the file let go before the lock is taken. With the lock held, the open,
// a single read and an export of the subtree must all succeed, as WAL lets readers go on beside a
// writer.
TEST(RegistryStorage, OpeningAndReadingNeverWaitForAnotherWriter) {
  TestDatabaseFile file;
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\R", u"v", REG_DWORD, &one, 4), ERROR_SUCCESS);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  // Declared after the file object, so it is destroyed first and gives up the lock before the file
  // is removed.
  HeldWriteLock writer(file.path());
  // Before the fix the open took a write transaction and failed here after the busy time-out.
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\R", u"v", RRF_RT_REG_DWORD, nullptr, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  std::u16string text;
  EXPECT_EQ(zel::registry::ExportRegText(u"HKCU\\Software\\R", &text), ERROR_SUCCESS);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

// Goes through one file in three states: written normally, then opened without write permission,
// where reads work and writes are denied, and at last writable again.
TEST(RegistryStorage, AReadOnlyFileIsReadAndLeavesNoFileItsOwnerCannotWrite) {
  TestDatabaseFile file;
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\R", u"v", REG_DWORD, &one, 4), ERROR_SUCCESS);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);  // the last connection folds the log in
  // SQLite gives the log and shared-memory files the mode of the database, so a database of mode
  // 0400 could end up with companions that even its owner cannot write.
  ASSERT_EQ(::chmod(file.path().c_str(), 0400), 0);

  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\R", u"v", RRF_RT_REG_DWORD, nullptr, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\R", u"w", REG_DWORD, &one, 4), ERROR_ACCESS_DENIED);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  // Either companion may be absent. One that exists must have the owner's write bit, or it would
  // get in the way once the database is writable again.
  for (const char* suffix : {"-shm", "-wal"}) {
    struct stat st {};
    if (::stat((file.path() + suffix).c_str(), &st) == 0) {
      EXPECT_NE(st.st_mode & S_IWUSR, 0u) << suffix;
    }
  }

  // The write refused above must now go through, which also shows that nothing left from the
  // read-only phase blocks it.
  ASSERT_EQ(::chmod(file.path().c_str(), 0600), 0);
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  EXPECT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\R", u"w", REG_DWORD, &one, 4), ERROR_SUCCESS);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

TEST(RegistryStorage, ANewDatabaseAndItsLogAreReadableByTheOwnerOnly) {
  TestDatabaseFile file;
  // This mask would leave an ordinary new file readable by group and others, so the strict mode
  // has to come from the registry and not from the environment the test runs in. The mask belongs
  // to the whole process, so it is put back after the open.
  const mode_t oldMask = ::umask(0022);
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  ::umask(oldMask);
  const DWORD one = 1;
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Secret", u"v", REG_DWORD, &one, 4), ERROR_SUCCESS);
  namespace fs = std::filesystem;
  for (const std::string& path : {file.path(), file.path() + "-wal"}) {
    // Keeps only the group and other bits: mode 0600 leaves none, while 0644 would leave both read
    // bits and fail.
    const auto others = fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all);
    EXPECT_EQ(others, fs::perms::none) << path;
  }
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

// In WAL mode a committed write sits in the log until a checkpoint copies it over. The log must
// therefore hold something before the flush, and the database file must grow through it.
TEST(RegistryStorage, FlushKeyMovesCommittedWritesIntoTheDatabaseFile) {
  TestDatabaseFile file;
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Flush", u"v", REG_DWORD, &one, 4), ERROR_SUCCESS);
  const auto walSize = [&] { return std::filesystem::file_size(file.path() + "-wal"); };
  ASSERT_GT(walSize(), 0u);
  const auto dbBefore = std::filesystem::file_size(file.path());
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_GT(std::filesystem::file_size(file.path()), dbBefore);
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Flush", 0, KEY_READ, &closed), ERROR_SUCCESS);
  RegCloseKey(closed);
  // The handle is checked even though a flush concerns the whole file, so a closed key is refused
  // rather than ignored.
  EXPECT_EQ(RegFlushKey(closed), ERROR_INVALID_HANDLE);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

// The row is deleted behind the registry's back, so no call of its own can tell the walk about it.
// The list is then B, C, D and index 2 is D. A walk that trusted its old place after B would
// answer C.
TEST(RegistryStorage, AWalkByIndexSeesAnotherProgramsChangeToTheKey) {
  TestDatabaseFile file;
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Walk", &key), ERROR_SUCCESS);
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyW(key, name, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  WCHAR name[16];
  for (DWORD i = 0; i < 2; ++i) ASSERT_EQ(RegEnumKeyW(key, i, name, 16), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"B");
  Exec(file.path(), "DELETE FROM reg_keys WHERE fold = x'0041'");  // "A", by another connection
  ASSERT_EQ(RegEnumKeyW(key, 2, name, 16), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"D");
  RegCloseKey(key);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

// A call made after another program changed the rows.
struct TamperCase {
  const char* label;
  // Runs on a separate connection while the registry still has the file open, so the damage
  // appears under a live registry.
  const char* sql;
  LSTATUS (*call)();
  LSTATUS expected;
};

// Accepts any type, so a bad type cannot be reported as a type mismatch. The buffer is only 16
// bytes, and for oversized data the test still expects the corruption code rather than a complaint
// about the buffer.
LSTATUS QueryV() {
  BYTE data[16];
  DWORD size = sizeof data;
  return RegGetValueW(HKEY_CURRENT_USER, u"Software\\T", u"v", RRF_RT_ANY, nullptr, data, &size);
}
LSTATUS EnumValue0() {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, KEY_READ, &key);
  WCHAR name[64];
  DWORD cch = 64;
  if (rc == ERROR_SUCCESS) rc = RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return rc;
}
// T is the only subkey of Software in these cases, so index 0 reaches the altered name.
LSTATUS EnumKey0() {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key);
  WCHAR name[300];
  if (rc == ERROR_SUCCESS) rc = RegEnumKeyW(key, 0, name, 300);
  RegCloseKey(key);
  return rc;
}
LSTATUS InfoOfT() {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, KEY_READ, &key);
  // Starts as non-zero, so the zeros checked below must have been written by the call.
  FILETIME written{1, 1};
  if (rc == ERROR_SUCCESS)
    rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &written);
  RegCloseKey(key);
  // Folds two conditions into one status: success only if the query worked and the unreadable time
  // came back as zero. 1 is simply a code that differs from success.
  return rc == ERROR_SUCCESS && written.dwLowDateTime == 0 && written.dwHighDateTime == 0 ? ERROR_SUCCESS : 1;
}
// Starts at the root, so the export has to come back even when some of the keys form a loop.
LSTATUS ExportHive() {
  std::u16string text;
  return static_cast<LSTATUS>(zel::registry::ExportRegText(u"HKCU", &text));
}
LSTATUS OpenT() {
  HKEY key = nullptr;
  const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, KEY_READ, &key);
  RegCloseKey(key);
  return rc;
}

// Each row damages one thing and reads it through the call that meets it. 4294967296 is 2^32,
// which cut to 32 bits would pass as type 0. 1048577 is one byte over 1 MiB, x'41' is half a
// UTF-16 unit, and 600 bytes are 300 units, beyond the 255 a key name may have. A bad write time
// does not fail the call but reads as zero.
TEST(RegistryStorage, RowsWrittenByAnotherProgramAreChecked) {
  const TamperCase cases[] = {
      {"type as text", "UPDATE reg_values SET type = 'four'", QueryV, ERROR_REGISTRY_CORRUPT},
      {"negative type", "UPDATE reg_values SET type = -1", QueryV, ERROR_REGISTRY_CORRUPT},
      {"type past 32 bits", "UPDATE reg_values SET type = 4294967296", QueryV, ERROR_REGISTRY_CORRUPT},
      {"data as text", "UPDATE reg_values SET data = 'text'", QueryV, ERROR_REGISTRY_CORRUPT},
      {"data over 1 MiB", "UPDATE reg_values SET data = zeroblob(1048577)", QueryV, ERROR_REGISTRY_CORRUPT},
      {"value name of odd length", "UPDATE reg_values SET name = x'41'", EnumValue0, ERROR_REGISTRY_CORRUPT},
      {"value name as text", "UPDATE reg_values SET name = 'v'", EnumValue0, ERROR_REGISTRY_CORRUPT},
      {"key name of odd length", "UPDATE reg_keys SET name = x'41' WHERE parent <> 0", EnumKey0,
       ERROR_REGISTRY_CORRUPT},
      {"key name too long", "UPDATE reg_keys SET name = zeroblob(600) WHERE parent <> 0", EnumKey0,
       ERROR_REGISTRY_CORRUPT},
      {"write time as text", "UPDATE reg_keys SET written = 'soon'", InfoOfT, ERROR_SUCCESS},
      {"keys in a cycle",
       "UPDATE reg_keys SET parent = (SELECT id FROM reg_keys WHERE fold = x'0054') "
       "WHERE fold = x'0053004F004600540057004100520045'",
       ExportHive, ERROR_SUCCESS},
      {"values table gone", "DROP TABLE reg_values", QueryV, ERROR_REGISTRY_CORRUPT},
      {"keys table gone", "DROP TABLE reg_keys", OpenT, ERROR_REGISTRY_CORRUPT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDatabaseFile file;
    // A new database for each case, since the damage stays in the file.
    ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\T", u"v", REG_DWORD, &one, 4), ERROR_SUCCESS);
    Exec(file.path(), c.sql);
    EXPECT_EQ(c.call(), c.expected);
    ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  }
}

TEST(RegistryStorage, ACycleOfKeysDoesNotTrapATreeDeletion) {
  TestDatabaseFile file;
  ASSERT_EQ(UseRegistryFile(file.path()), ERROR_SUCCESS);
  HKEY a = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\A\\B", &a), ERROR_SUCCESS);
  RegCloseKey(a);
  // The handle to A is taken before the loop is made, because afterwards no path from the root
  // leads to A.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
  // A's parent becomes B, B's is A: a loop no walk from the root reaches.
  Exec(file.path(), "UPDATE reg_keys SET parent = (SELECT id FROM reg_keys WHERE fold = x'0042') WHERE fold = x'0041'");
  // A null name means everything below the handle's key. The descent goes from A to B and finds A
  // again as B's child, so it has to notice the repeat to finish.
  EXPECT_EQ(RegDeleteTreeW(a, nullptr), ERROR_SUCCESS);
  RegCloseKey(a);
  EXPECT_EQ(Exec(file.path(), "SELECT COUNT(*) FROM reg_keys WHERE fold = x'0042'"), "0");
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
}

TEST(RegistryStorage, ThreadsShareTheRegistry) {
  ScopedTestRegistry registry;
  constexpr int kThreads = 8;
  constexpr DWORD kValues = 100;
  std::vector<std::thread> threads;
  // One slot per thread, sized before any thread starts, so the counters need no lock.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // Takes t by value because the loop goes on changing it. The failures vector can be taken by
    // reference because the threads are joined before it goes.
    threads.emplace_back([t, &failures] {
      const std::u16string path = u"Software\\Threads\\" + std::u16string(1, static_cast<char16_t>(u'A' + t));
      for (DWORD i = 0; i < kValues; ++i) {
        // Puts the last digit first, so 37 becomes "v73". With i below 100 both parts are single
        // digits and the 100 names are all different.
        const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                                    std::u16string(1, static_cast<char16_t>(u'0' + i / 10));
        if (SHSetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_DWORD, &i, 4) != ERROR_SUCCESS)
          ++failures[t];
        DWORD back = 0, size = 4;
        // Each thread has a key of its own, so it must read back exactly what it just wrote. What
        // the threads share is the parent key, which they may all try to create at once.
        if (SHGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), nullptr, &back, &size) != ERROR_SUCCESS ||
            back != i)
          ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Threads", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD subkeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // Had the race created the parent twice, the eight subkeys could be split between the copies and
  // the count would fall short.
  EXPECT_EQ(subkeys, static_cast<DWORD>(kThreads));
  RegCloseKey(key);
}

}  // namespace
