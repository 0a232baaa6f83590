// libFuzzer target for the provider database reader. The first byte chooses the form: even,
// the rest is the file as installed (a ciphertext, most often refused); odd, the rest is the
// document, enciphered first so that the XML walk and the number lists see it. Any input
// ends in a lookup with or without accounts, each with an APN.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialup/provider_cipher.h"
#include "dialup/provider_settings.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/registry/registry_setup.h"

namespace {

constexpr char kPlain[] = "C:\\providers.xml";
constexpr char kCipher[] = "C:\\providers.bin";

std::string Host(const char* windowsPath) {
  std::string host;
  zel::file::ToHostPath(std::u16string(windowsPath, windowsPath + std::char_traits<char>::length(windowsPath)), &host);
  return host;
}

void WriteHost(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zel::registry::UseInMemoryRegistry();
  std::string root = (std::filesystem::temp_directory_path() / "zel-provider-fuzz-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) std::abort();
  static const std::string sandbox = root;
  std::atexit([] { std::filesystem::remove_all(sandbox); });
  zel::file::UseSandbox(root);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool document = (data[0] & 1) != 0;
  if (document) {
    WriteHost(Host(kPlain), data + 1, size - 1);
    const std::u16string plain(kPlain, kPlain + sizeof kPlain - 1);
    const std::u16string cipher(kCipher, kCipher + sizeof kCipher - 1);
    if (size > 1 && EncryptFileW(plain.c_str(), cipher.c_str(), nullptr) != 0) std::abort();
    if (size == 1) WriteHost(Host(kCipher), data, 0);
  } else {
    WriteHost(Host(kCipher), data + 1, size - 1);
  }
  cProviderSettingsXML settings;
  if (!settings.Initialize(kCipher)) std::abort();
  for (int id : {20404, 1, 0}) {
    sProvider provider;
    const bool found = settings.FindAPN(id, &provider);
    if (found != (provider.GetSize() > 0)) std::abort();
    for (const sProvider::sAccount& a : provider.accounts)
      if (a.APN.empty()) std::abort();
  }
  return 0;
}
