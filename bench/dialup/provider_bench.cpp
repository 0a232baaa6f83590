// FindAPN for an id near the end of a 5,000-entry enciphered provider database, beside the
// same work done directly: OpenSSL's RC2-CBC decryption of the same bytes, then a libxml2
// parse and attribute walk of the same text. The difference is the cost of the CryptoAPI and
// DOM layers (and of the code-page conversions between them).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialup/provider_cipher.h"
#include "dialup/provider_key.h"
#include "dialup/provider_number_list.h"
#include "dialup/provider_settings.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/registry/registry_setup.h"

namespace {

constexpr int kEntries = 5000;
constexpr int kFirstId = 20000;
constexpr int kWantedId = kFirstId + kEntries - 3;  // near the end

struct Database {
  std::string plain;
  std::vector<unsigned char> cipher;
  std::string path = "C:\\providers.bin";
};

std::string Document() {
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<providers>\n";
  for (int i = 0; i < kEntries; ++i) {
    const int id = kFirstId + i;
    text += "  <provider ID=\"" + std::to_string(id) + ", " + std::to_string(id * 10 + 1) + "\" APN=\"internet.op" +
            std::to_string(i) + ".example\" Login=\"user" + std::to_string(i) + "\" Password=\"secret\"/>\n";
  }
  return text + "</providers>\n";
}

const Database& TheDatabase() {
  static const Database db = [] {
    zel::registry::UseInMemoryRegistry();
    std::string root = (std::filesystem::temp_directory_path() / "zel-provider-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) std::abort();
    static const std::string sandbox = root;
    std::atexit([] { std::filesystem::remove_all(sandbox); });
    zel::file::UseSandbox(root);
    Database d;
    d.plain = Document();
    std::string host;
    zel::file::ToHostPath(u"C:\\providers.xml", &host);
    std::ofstream(host, std::ios::binary) << d.plain;
    if (EncryptFileW(u"C:\\providers.xml", u"C:\\providers.bin", nullptr) != 0) std::abort();
    zel::file::ToHostPath(u"C:\\providers.bin", &host);
    std::ifstream in(host, std::ios::binary);
    d.cipher.assign(std::istreambuf_iterator<char>(in), {});
    return d;
  }();
  return db;
}

void BM_FindAPN(benchmark::State& state) {
  const Database& db = TheDatabase();
  cProviderSettingsXML settings;
  if (!settings.Initialize(db.path.c_str())) state.SkipWithError("no database");
  for (auto _ : state) {
    sProvider provider;
    if (!settings.FindAPN(kWantedId, &provider) || provider.GetSize() != 1) state.SkipWithError("not found");
    benchmark::DoNotOptimize(provider);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(db.cipher.size()));
}

// The same decryption with OpenSSL directly: key from SHA-1 of the phrase and its NUL, 40
// effective bits, zero IV, PKCS#5 padding.
std::string DecryptDirect(const std::vector<unsigned char>& cipher) {
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)defaults;
  const std::string phrase = s_ZelDialKeyRoot;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EVP_Digest(phrase.c_str(), phrase.size() + 1, digest, &digestLength, EVP_sha1(), nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const unsigned char iv[8] = {};
  EVP_DecryptInit_ex(ctx, EVP_rc2_cbc(), nullptr, nullptr, nullptr);
  EVP_CIPHER_CTX_set_key_length(ctx, 16);
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_SET_RC2_KEY_BITS, 40, nullptr);
  EVP_DecryptInit_ex(ctx, nullptr, nullptr, digest, iv);
  std::string plain(cipher.size(), '\0');
  int n = 0;
  int m = 0;
  EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n, cipher.data(),
                    static_cast<int>(cipher.size()));
  EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  plain.resize(static_cast<size_t>(n + m));
  return plain;
}

void BM_OpenSslAndLibxml2Baseline(benchmark::State& state) {
  const Database& db = TheDatabase();
  for (auto _ : state) {
    const std::string plain = DecryptDirect(db.cipher);
    xmlDocPtr doc = xmlReadMemory(plain.data(), static_cast<int>(plain.size()), nullptr, "windows-1252",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    int found = 0;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    for (xmlNodePtr n = root ? root->children : nullptr; n != nullptr; n = n->next) {
      if (n->type != XML_ELEMENT_NODE || xmlStrcasecmp(n->name, BAD_CAST "provider") != 0) continue;
      const char* ids = nullptr;
      const char* apn = nullptr;
      for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
        const char* value = a->children ? reinterpret_cast<const char*>(a->children->content) : "";
        if (xmlStrcasecmp(a->name, BAD_CAST "ID") == 0) ids = value;
        if (xmlStrcasecmp(a->name, BAD_CAST "APN") == 0) apn = value;
      }
      if (ids && apn && findNumNetInList(ids, kWantedId)) ++found;
    }
    xmlFreeDoc(doc);
    if (found != 1) state.SkipWithError("baseline did not find it");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(db.cipher.size()));
}

BENCHMARK(BM_FindAPN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslAndLibxml2Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
