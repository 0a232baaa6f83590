// Internal to platform/crypto: RSA key-exchange pairs over OpenSSL's EVP_PKEY in the layer's
// library context: generation, their DER form in container files, PKCS#1 v1.5 wrapping, and
// random bytes.
#pragma once

#include <vector>

#include <openssl/evp.h>

#include "platform/base/win_types.h"

namespace zel::crypto {

inline constexpr unsigned kMinRsaBits = 512;
inline constexpr unsigned kMaxRsaBits = 4096;

// Null on failure. The caller frees the key (EVP_PKEY_free).
EVP_PKEY* GenerateRsaKey(unsigned bits);
// A private RSA key of kMinRsaBits to kMaxRsaBits in DER; null for anything else.
EVP_PKEY* DecodeRsaKey(const std::vector<BYTE>& der);
bool EncodeRsaKey(EVP_PKEY* key, std::vector<BYTE>* der);
// The modulus in bytes: the size of every wrapped key.
size_t RsaBytes(EVP_PKEY* key);
// PKCS#1 v1.5 encryption with the public half, decryption with the private half; the
// output is big-endian as OpenSSL gives it.
bool RsaEncrypt(EVP_PKEY* key, const BYTE* data, size_t size, std::vector<BYTE>* out);
bool RsaDecrypt(EVP_PKEY* key, const BYTE* data, size_t size, std::vector<BYTE>* out);
bool RandomBytes(BYTE* out, size_t size);

}  // namespace zel::crypto
