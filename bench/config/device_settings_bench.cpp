// CBTDevCfg Read and Save of a full device record on a registry kept in a temporary file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "config/device_settings.h"
#include "platform/registry/registry_setup.h"

namespace {

// Times saving and reading one fully filled device record through a registry file on disk. Each
// benchmark first switches the registry to its own TemporaryRegistryFile, which has to outlive all
// record access, then works on the record from FullRecord. The read benchmark saves that record
// once before its loop, so it depends on a working Save.
constexpr char16_t kAddress[] = u"00:1a:7d:da:71:13";

// A registry database of its own in the temporary folder, removed afterwards.
class TemporaryRegistryFile {
 public:
  // The process id keeps runs in parallel apart. Files left by an earlier process with the same id
  // are removed first, so the database starts empty.
  TemporaryRegistryFile()
      : m_path(std::filesystem::temp_directory_path() /
               ("config_device_bench_" + std::to_string(getpid()) + ".db")) {
    RemoveFiles();
    m_ok = zel::registry::UseRegistryFile(m_path.string()) == ERROR_SUCCESS;
  }
  // The registry is switched away from the file before the file and its companions are deleted.
  ~TemporaryRegistryFile() {
    zel::registry::UseInMemoryRegistry();
    zel::registry::UseDefaultRegistry();
    RemoveFiles();
  }
  // A copy would delete the database while the other object still uses it.
  TemporaryRegistryFile(const TemporaryRegistryFile&) = delete;
  TemporaryRegistryFile& operator=(const TemporaryRegistryFile&) = delete;
  bool ok() const { return m_ok; }

 private:
  // Covers the database and the side files SQLite may put next to it. The error_code overload
  // keeps a missing file from throwing, which matters in the destructor.
  void RemoveFiles() const {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(m_path.string() + suffix, ignored);
  }
  std::filesystem::path m_path;
  bool m_ok = false;
};

// Every value of the record holds data, and the record carries a link key.
CBTDevCfg FullRecord() {
  CBTDevCfg record(kAddress);
  std::strcpy(record.m_szName, "Benchmark phone with a long enough name");
  std::strcpy(record.m_szRemoteName, "Remote name of the benchmark phone");
  for (char* text : {record.m_szFTPAuthorizationExpires, record.m_szOPPAuthorizationExpires,
                     record.m_szBIPAuthorizationExpires, record.m_szBPPAuthorizationExpires})
    std::strcpy(text, "2030-01-01T00:00:00");
  // The text has 30 characters, so 31 copies its terminator too. Each of these fields must hold at
  // least that many.
  for (WCHAR* text : {record.m_szCode, record.m_szIconPath, record.m_szRASEntryUserName, record.m_szRASEntryPassword,
                      record.m_szRASEntryPhoneNumber, record.m_szRASEntryModemString, record.m_szPairedUserName})
    std::memcpy(text, u"C:\\Program Files\\Veltrix\\value", 31 * sizeof(WCHAR));
  std::memset(record.m_abLinkKey, 0x5A, LINK_KEY_LEN);
  record.m_fLinkKeyPresent = true;
  record.m_dwTimeStamp = 123456;
  return record;
}

// The same record is saved on every pass, so after the first one Save meets values that already
// exist.
void BM_DevCfgSave(benchmark::State& state) {
  TemporaryRegistryFile registry;
  if (!registry.ok()) {
    state.SkipWithError("cannot open the registry file");
    return;
  }
  CBTDevCfg record = FullRecord();
  for (auto _ : state) {
    const DWORD rc = record.Save();
    if (rc != ERROR_SUCCESS) {
      state.SkipWithError("Save failed");
      break;
    }
  }
  state.counters["values"] = static_cast<double>(DevRecordValueTable().size());
}
BENCHMARK(BM_DevCfgSave)->Unit(benchmark::kMicrosecond);

void BM_DevCfgRead(benchmark::State& state) {
  TemporaryRegistryFile registry;
  // The order matters: Save runs only once the temporary registry is in place.
  if (!registry.ok() || FullRecord().Save() != ERROR_SUCCESS) {
    state.SkipWithError("cannot prepare the record");
    return;
  }
  for (auto _ : state) {
    // A new record on each pass ensures that the link key flag checked below comes from this Read
    // and not from an earlier one.
    CBTDevCfg record(kAddress);
    const DWORD rc = record.Read();
    if (rc != ERROR_SUCCESS || !record.m_fLinkKeyPresent) {
      state.SkipWithError("Read failed");
      break;
    }
    benchmark::DoNotOptimize(record.m_dwTimeStamp);
  }
}
BENCHMARK(BM_DevCfgRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
