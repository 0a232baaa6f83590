// libFuzzer target for stored encrypted values, which are registry data anyone with access
// to the key may have written: the input is checked as a blob (its parts must lie inside it
// and add up to it) and as a plain record, then stored as the value and read back through
// BtRegQueryEncryptedValue with a real key set, which must answer one of its codes. Inputs
// starting with 0xE5 instead edit a real blob of that key set (pairs of offset and byte, then
// a length change), so the key unwrapping, the cipher and the record checks are reached too.
#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "config/encrypted_value.h"
#include "platform/base/win_error.h"
#include "platform/file/folder_layout.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"

namespace {

constexpr WCHAR kKey[] = u"Software\\Veltrix\\BTConfig\\Fuzzed";
HKEY g_key = nullptr;
std::vector<BYTE> g_realBlob;
char g_root[] = "/tmp/zel-fuzz-encrypted-XXXXXX";

void RemoveSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

std::vector<BYTE> EditedRealBlob(const uint8_t* data, size_t size) {
  std::vector<BYTE> blob = g_realBlob;
  size_t i = 1;
  for (; i + 2 < size && i < 64; i += 3) {
    const size_t offset = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % blob.size();
    blob[offset] = data[i + 2];
  }
  if (i < size) blob.resize(blob.size() - std::min<size_t>(data[i] % 16, blob.size()) + (data[i] >> 4));
  return blob;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(g_root) == nullptr) abort();
  std::atexit(&RemoveSandbox);
  zel::file::UseSandbox(g_root);
  zel::registry::UseInMemoryRegistry();
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &g_key, nullptr) != 0) abort();
  const BYTE seed[] = "seed";
  // Makes the machine's key set and its exchange pair.
  if (BtRegSetEncryptedValue(g_key, u"Fuzzed", 0, REG_BINARY, seed, sizeof seed) != ERROR_SUCCESS) abort();
  BYTE blob[4096];
  DWORD size = sizeof blob;
  if (RegQueryValueExW(g_key, u"Fuzzed", nullptr, nullptr, blob, &size) != ERROR_SUCCESS) abort();
  g_realBlob.assign(blob, blob + size);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<BYTE> edited;
  if (size > 0 && data[0] == 0xE5) {
    edited = EditedRealBlob(data, size);
    data = edited.data();
    size = edited.size();
  }
  const DWORD length = static_cast<DWORD>(size);
  EncryptedBlobParts parts{};
  if (ParseEncryptedBlob(data, length, &parts)) {
    const BYTE* end = data + size;
    if (parts.pKeyBlob < data || parts.pKeyBlob + parts.dwKeyBlobSize > end || parts.pCipher + parts.dwCipherSize != end ||
        12u + parts.dwKeyBlobSize + parts.dwCipherSize != length)
      abort();
  }
  ValueRecordData record{};
  if (ParseValueRecord(data, size, "Fuzzed", &record) &&
      (record.pData < data || record.pData + record.dwDataLength != data + size))
    abort();

  if (RegSetValueExW(g_key, u"Fuzzed", 0, REG_BINARY, data, length) != ERROR_SUCCESS) abort();
  BYTE out[64];
  DWORD outSize = sizeof out, type = 0;
  const DWORD result = BtRegQueryEncryptedValue(g_key, u"Fuzzed", nullptr, &type, out, &outSize);
  if (result != ERROR_DECRYPTION_FAILED && result != ERROR_SUCCESS && result != ERROR_MORE_DATA) abort();
  if (result == ERROR_SUCCESS && outSize > sizeof out) abort();
  return 0;
}
