// Internal to platform/crypto: OpenSSL's library context with the default and legacy
// providers loaded once (RC2 lives in the legacy one), and the algorithms fetched from it.
#pragma once

#include <openssl/evp.h>

namespace zel::crypto {

struct OpenSslAlgorithms {
  OSSL_LIB_CTX* library = nullptr;  // for RSA and random bytes
  const EVP_MD* sha1 = nullptr;
  const EVP_MD* md5 = nullptr;
  const EVP_CIPHER* rc2Cbc = nullptr;  // null when the legacy provider could not be loaded
};

// Loaded on first use, for the life of the process; thread-safe.
const OpenSslAlgorithms& Algorithms();

}  // namespace zel::crypto
