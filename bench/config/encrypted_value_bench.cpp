// BtRegQueryEncryptedValue beside RegQueryValueExW of the same 32-character value in one
// in-memory registry, and both writes: the gap is opening the key set (reading and parsing its
// RSA pair) and wrapping or unwrapping the session key on every call; opening alone is timed
// too, as what a cache of the key set would save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/encrypted_value.h"
#include "platform/crypto/crypto.h"
#include "platform/file/folder_layout.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"

namespace {

constexpr char16_t kValue[] = u"0123456789abcdef0123456789abcdef";  // 32 characters
constexpr DWORD kValueBytes = sizeof kValue;

// A key of an in-memory registry and key sets in a temporary folder, for the whole run.
class BenchWorld {
 public:
  BenchWorld() {
    char root[] = "/tmp/zel-bench-encrypted-XXXXXX";
    if (mkdtemp(root) == nullptr) std::abort();
    m_root = root;
    zel::file::UseSandbox(m_root);
    zel::registry::UseInMemoryRegistry();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                        nullptr) != ERROR_SUCCESS)
      std::abort();
    // The key set and its exchange pair exist before any timing.
    if (BtRegSetEncryptedValue(m_key, u"Secret", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), kValueBytes) != 0 ||
        RegSetValueExW(m_key, u"Plain", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), kValueBytes) != 0)
      std::abort();
  }
  ~BenchWorld() {
    RegCloseKey(m_key);
    zel::registry::UseDefaultRegistry();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  HKEY key() const { return m_key; }

 private:
  std::string m_root;
  HKEY m_key = nullptr;
};

BenchWorld& World() {
  static BenchWorld world;
  return world;
}

void BM_RegQueryValueExW(benchmark::State& state) {
  BYTE out[128];
  for (auto _ : state) {
    DWORD size = sizeof out, type = 0;
    if (RegQueryValueExW(World().key(), u"Plain", nullptr, &type, out, &size) != ERROR_SUCCESS) state.SkipWithError("query");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RegQueryValueExW);

void BM_BtRegQueryEncryptedValue(benchmark::State& state) {
  BYTE out[128];
  for (auto _ : state) {
    DWORD size = sizeof out, type = 0;
    if (BtRegQueryEncryptedValue(World().key(), u"Secret", nullptr, &type, out, &size) != ERROR_SUCCESS)
      state.SkipWithError("query");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_BtRegQueryEncryptedValue);

void BM_RegSetValueExW(benchmark::State& state) {
  for (auto _ : state) {
    if (RegSetValueExW(World().key(), u"Plain", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), kValueBytes) != 0)
      state.SkipWithError("write");
  }
}
BENCHMARK(BM_RegSetValueExW);

void BM_BtRegSetEncryptedValue(benchmark::State& state) {
  for (auto _ : state) {
    if (BtRegSetEncryptedValue(World().key(), u"Secret", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), kValueBytes) != 0)
      state.SkipWithError("write");
  }
}
BENCHMARK(BM_BtRegSetEncryptedValue);

// What a cache of the opened key set would save on every call: reading and parsing its pair.
void BM_OpenMachineKeySet(benchmark::State& state) {
  for (auto _ : state) {
    HCRYPTPROV prov = 0;
    if (!CryptAcquireContextW(&prov, kBtKeyContainerName, MS_DEF_PROV_W, PROV_RSA_FULL, CRYPT_MACHINE_KEYSET))
      state.SkipWithError("open");
    CryptReleaseContext(prov, 0);
  }
}
BENCHMARK(BM_OpenMachineKeySet);

}  // namespace

BENCHMARK_MAIN();
