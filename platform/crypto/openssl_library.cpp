// OpenSSL's algorithms in a library context of our own, so that loading the legacy provider
// changes nothing for other users of OpenSSL in the process.
#include "platform/crypto/openssl_library.h"

#include <openssl/provider.h>

namespace zel::crypto {

const OpenSslAlgorithms& Algorithms() {
  static const OpenSslAlgorithms algorithms = [] {
    OpenSslAlgorithms a;
    OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
    if (library == nullptr) return a;
    a.library = library;
    const bool defaults = OSSL_PROVIDER_load(library, "default") != nullptr;
    const bool legacy = OSSL_PROVIDER_load(library, "legacy") != nullptr;
    if (defaults) {
      a.sha1 = EVP_MD_fetch(library, "SHA1", nullptr);
      a.md5 = EVP_MD_fetch(library, "MD5", nullptr);
    }
    if (defaults && legacy) a.rc2Cbc = EVP_CIPHER_fetch(library, "RC2-CBC", nullptr);
    return a;  // the context and its fetches live as long as the process
  }();
  return algorithms;
}

}  // namespace zel::crypto
