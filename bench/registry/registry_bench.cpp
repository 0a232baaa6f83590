// Registry call costs on a database file, beside one raw SQLite prepared statement that reads
// the same row of the same file: the baseline RegQueryValueExW is measured against.
// Run with --benchmark_repetitions=N and compare the medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"

namespace {

// Registry calls are timed on a database file in a new temporary directory, next to a direct
// SQLite read of a row in that file. The first use of Database creates the directory, the keys and
// the test value, and later uses share the same two open handles. main releases everything at the
// end in a fixed order: it closes the handles, moves the registry to memory, then deletes the
// files and the directory.
constexpr char16_t kBenchKey[] = u"Software\\VeltrixBench";
constexpr char16_t kEnumKey[] = u"Software\\VeltrixBench\\Enum";
constexpr int kSubkeys = 100;

struct BenchDatabase {
  std::string dir;
  std::string path;
  HKEY key = nullptr;
  HKEY enumKey = nullptr;
};

// The lambda runs once, on the first call, and any failed step aborts the process, so callers
// always get a complete database. The object is never deleted; main closes its handles instead.
BenchDatabase& Database() {
  static BenchDatabase* db = [] {
    auto* d = new BenchDatabase;
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zel_registry_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    d->dir = pattern;
    d->path = d->dir + "/registry.db";
    if (zel::registry::UseRegistryFile(d->path) != ERROR_SUCCESS) std::abort();
    const DWORD value = 0x1F;
    if (SHSetValueW(HKEY_CURRENT_USER, kBenchKey, u"Value", REG_DWORD, &value, 4) != ERROR_SUCCESS) std::abort();
    for (int i = 0; i < kSubkeys; ++i) {
      // Starting at 1000 gives every name the same length, from Device1000 to Device1099. The
      // digits are ASCII, so they can be widened to UTF-16 one character at a time.
      const std::string digits = std::to_string(1000 + i);
      const std::u16string path = std::u16string(kEnumKey) + u"\\Device" + std::u16string(digits.begin(), digits.end());
      HKEY sub = nullptr;
      if (RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), &sub) != ERROR_SUCCESS) std::abort();
      RegCloseKey(sub);
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kBenchKey, 0, KEY_READ | KEY_WRITE, &d->key) != ERROR_SUCCESS ||
        RegOpenKeyExW(HKEY_CURRENT_USER, kEnumKey, 0, KEY_READ, &d->enumKey) != ERROR_SUCCESS)
      std::abort();
    return d;
  }();
  return *db;
}

void BM_RegQueryValueExW(benchmark::State& state) {
  const HKEY key = Database().key;
  for (auto _ : state) {
    // size goes in as the buffer's capacity and comes back as the number of bytes stored, so it is
    // set afresh for each call.
    DWORD value = 0, type = 0, size = sizeof value;
    const LSTATUS rc = RegQueryValueExW(key, u"Value", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_RegQueryValueExW);

// One prepared SELECT on its own connection to the same file, reading the same row into a
// buffer: the least any registry read over this database can cost.
void BM_RawSqliteSelect(benchmark::State& state) {
  BenchDatabase& d = Database();
  sqlite3* db = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* read = nullptr;
  if (sqlite3_open_v2(d.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "SELECT v.key FROM reg_values v JOIN reg_keys k ON k.id = v.key "
                         "WHERE v.fold = ?1 AND k.fold = ?2",
                         -1, &find, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db, "SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2", -1,
                         SQLITE_PREPARE_PERSISTENT, &read, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  // Folds are upper-cased UTF-16BE: "VALUE" and "VELTRIXBENCH".
  static const char kValueFold[] = {0, 'V', 0, 'A', 0, 'L', 0, 'U', 0, 'E'};
  // These arrays have no terminator, so sizeof is the exact blob length: 10 bytes for the value
  // name and 24 for the key name. Only the last part of the key's path is matched.
  static const char kKeyFold[] = {0, 'V', 0, 'E', 0, 'L', 0, 'T', 0, 'R', 0, 'I', 0, 'X',
                                  0, 'B', 0, 'E', 0, 'N', 0, 'C', 0, 'H'};
  sqlite3_bind_blob(find, 1, kValueFold, sizeof kValueFold, SQLITE_STATIC);
  sqlite3_bind_blob(find, 2, kKeyFold, sizeof kKeyFold, SQLITE_STATIC);
  // The key's id is looked up once, before the timed loop, so the measured cost is the value read
  // alone.
  if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("row not found");
  const sqlite3_int64 keyId = sqlite3_column_int64(find, 0);
  sqlite3_finalize(find);
  for (auto _ : state) {
    sqlite3_bind_int64(read, 1, keyId);
    // SQLITE_STATIC makes SQLite keep the pointer without copying the bytes. The array has static
    // storage and so outlives the statement.
    sqlite3_bind_blob(read, 2, kValueFold, sizeof kValueFold, SQLITE_STATIC);
    DWORD value = 0, type = 0;
    // The length is checked before the copy, because exactly four bytes are taken from the blob
    // into a DWORD.
    if (sqlite3_step(read) == SQLITE_ROW && sqlite3_column_bytes(read, 1) == 4) {
      type = static_cast<DWORD>(sqlite3_column_int64(read, 0));
      std::memcpy(&value, sqlite3_column_blob(read, 1), 4);
    } else {
      state.SkipWithError("read failed");
    }
    // A statement that has been stepped must be reset before it can be bound again; without this
    // the binds of the next iteration would fail.
    sqlite3_reset(read);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(type);
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(read);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSelect);

void BM_RegSetValueExW(benchmark::State& state) {
  const HKEY key = Database().key;
  DWORD counter = 0;
  for (auto _ : state) {
    // Each write within a run stores a different number, so no call rewrites the value left by the
    // one before.
    ++counter;
    if (RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&counter), 4) != ERROR_SUCCESS)
      state.SkipWithError("set failed");
  }
}
BENCHMARK(BM_RegSetValueExW);

void BM_RegEnumKeyExW_100Subkeys(benchmark::State& state) {
  const HKEY key = Database().enumKey;
  for (auto _ : state) {
    WCHAR name[64];
    DWORD index = 0;
    for (;; ++index) {
      // The call replaces the capacity with the name's length. Carried over, the 10 returned for
      // "Device1000" would leave the next call no room for the terminator.
      DWORD cch = 64;
      if (RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      benchmark::DoNotOptimize(name);
    }
    // The loop stops at any error, not just at the end of the list, so the count tells them apart:
    // a full pass fails first at index 100.
    if (index != kSubkeys) state.SkipWithError("wrong subkey count");
  }
  state.SetItemsProcessed(state.iterations() * kSubkeys);
}
BENCHMARK(BM_RegEnumKeyExW_100Subkeys);

// A key of its own with `count` subkeys (or values), made on first use.
HKEY WideKey(const char16_t* prefix, int count, bool values) {
  Database();
  const std::string digits = std::to_string(count);
  const std::u16string path = std::u16string(kBenchKey) + prefix + std::u16string(digits.begin(), digits.end());
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    std::abort();
  for (int i = 0; disposition == REG_CREATED_NEW_KEY && i < count; ++i) {
    const std::string n = std::to_string(100000 + i);
    const std::u16string name = u"Entry" + std::u16string(n.begin(), n.end());
    if (values) {
      const DWORD data = static_cast<DWORD>(i);
      if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4) != ERROR_SUCCESS)
        std::abort();
      continue;
    }
    HKEY sub = nullptr;
    if (RegCreateKeyW(key, name.c_str(), &sub) != ERROR_SUCCESS) std::abort();
    RegCloseKey(sub);
  }
  return key;
}

// Walks every subkey by index, as the settings iterators do: the whole walk is one iteration.
void BM_RegEnumKeyExW_Subkeys(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const HKEY key = WideKey(u"\\Keys", count, false);
  for (auto _ : state) {
    WCHAR name[64];
    DWORD index = 0;
    for (;; ++index) {
      DWORD cch = 64;
      if (RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      benchmark::DoNotOptimize(name);
    }
    if (index != static_cast<DWORD>(count)) state.SkipWithError("wrong subkey count");
  }
  RegCloseKey(key);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegEnumKeyExW_Subkeys)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_RegEnumValueW_Values(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const HKEY key = WideKey(u"\\Values", count, true);
  for (auto _ : state) {
    WCHAR name[64];
    DWORD index = 0;
    for (;; ++index) {
      DWORD cch = 64, type = 0, data = 0, cb = sizeof data;
      if (RegEnumValueW(key, index, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &cb) != ERROR_SUCCESS)
        break;
      benchmark::DoNotOptimize(data);
    }
    if (index != static_cast<DWORD>(count)) state.SkipWithError("wrong value count");
  }
  RegCloseKey(key);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegEnumValueW_Values)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  BenchDatabase& d = Database();
  RegCloseKey(d.key);
  RegCloseKey(d.enumKey);
  zel::registry::UseInMemoryRegistry();
  // SQLite keeps its write-ahead log and shared-memory index in files beside the database. They
  // must go too, since rmdir removes only an empty directory.
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((d.path + suffix).c_str());
  rmdir(d.dir.c_str());
  return 0;
}
