// RSA pairs and random bytes from OpenSSL's default provider in the layer's library context.
#include "platform/crypto/rsa_key.h"

#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "platform/crypto/openssl_library.h"

namespace zel::crypto {

EVP_PKEY* GenerateRsaKey(unsigned bits) {
  OSSL_LIB_CTX* library = Algorithms().library;
  if (library == nullptr) return nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(library, "RSA", nullptr);
  if (ctx == nullptr) return nullptr;
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, static_cast<int>(bits)) != 1 ||
      EVP_PKEY_generate(ctx, &key) != 1) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  return key;
}

EVP_PKEY* DecodeRsaKey(const std::vector<BYTE>& der) {
  OSSL_LIB_CTX* library = Algorithms().library;
  if (library == nullptr || der.empty()) return nullptr;
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_AutoPrivateKey_ex(nullptr, &p, static_cast<long>(der.size()), library, nullptr);
  if (key == nullptr) return nullptr;
  const int bits = EVP_PKEY_get_bits(key);
  if (!EVP_PKEY_is_a(key, "RSA") || p != der.data() + der.size() || bits < static_cast<int>(kMinRsaBits) ||
      bits > static_cast<int>(kMaxRsaBits)) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

bool EncodeRsaKey(EVP_PKEY* key, std::vector<BYTE>* der) {
  unsigned char* out = nullptr;
  const int size = i2d_PrivateKey(key, &out);
  if (size <= 0) return false;
  der->assign(out, out + size);
  OPENSSL_clear_free(out, static_cast<size_t>(size));
  return true;
}

size_t RsaBytes(EVP_PKEY* key) {
  const int size = EVP_PKEY_get_size(key);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

namespace {

bool Run(EVP_PKEY* key, bool encrypt, const BYTE* data, size_t size, std::vector<BYTE>* out) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(Algorithms().library, key, nullptr);
  if (ctx == nullptr) return false;
  size_t length = 0;
  bool ok = (encrypt ? EVP_PKEY_encrypt_init(ctx) : EVP_PKEY_decrypt_init(ctx)) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
            (encrypt ? EVP_PKEY_encrypt(ctx, nullptr, &length, data, size)
                     : EVP_PKEY_decrypt(ctx, nullptr, &length, data, size)) == 1;
  if (ok) {
    out->assign(length, 0);
    ok = (encrypt ? EVP_PKEY_encrypt(ctx, out->data(), &length, data, size)
                  : EVP_PKEY_decrypt(ctx, out->data(), &length, data, size)) == 1;
    if (ok) out->resize(length);
  }
  EVP_PKEY_CTX_free(ctx);
  return ok;
}

}  // namespace

bool RsaEncrypt(EVP_PKEY* key, const BYTE* data, size_t size, std::vector<BYTE>* out) {
  return Run(key, true, data, size, out);
}

bool RsaDecrypt(EVP_PKEY* key, const BYTE* data, size_t size, std::vector<BYTE>* out) {
  return Run(key, false, data, size, out);
}

bool RandomBytes(BYTE* out, size_t size) {
  OSSL_LIB_CTX* library = Algorithms().library;
  return library != nullptr && RAND_bytes_ex(library, out, size, 0) == 1;
}

}  // namespace zel::crypto
