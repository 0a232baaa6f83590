// SIMPLEBLOB export and import of RC2 keys wrapped with an RSA exchange key.
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/crypt_objects.h"
#include "platform/crypto/rsa_key.h"

namespace zel::crypto {
namespace {

// BLOBHEADER {type, version, reserved, key algorithm}, then the wrapping key's algorithm.
constexpr size_t kSimpleBlobHeaderBytes = 12;
// 5 to 16 bytes match the 40 to 128 bits that CryptDeriveKey accepts.
constexpr size_t kMinRc2KeyBytes = 5;
constexpr size_t kMaxRc2KeyBytes = 16;

// Least significant byte first whatever the host's order: CALG_RC2, 0x6602, is written as 02 66 00
// 00.
void PutDword(BYTE* out, DWORD value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

// The casts come before the shifts because a BYTE promotes to int, where a top byte of 0x80 or
// more would reach the sign bit.
DWORD GetDword(const BYTE* in) {
  return static_cast<DWORD>(in[0]) | static_cast<DWORD>(in[1]) << 8 | static_cast<DWORD>(in[2]) << 16 |
         static_cast<DWORD>(in[3]) << 24;
}

}  // namespace
}  // namespace zel::crypto

using namespace zel::crypto;

BOOL CryptExportKey(HCRYPTKEY key, HCRYPTKEY expKey, DWORD blobType, DWORD flags, BYTE* data, DWORD* dataLen) {
  if (dataLen == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  auto k = LookupAs<KeyObject>(key);
  if (!k) return FailWith(NTE_BAD_KEY);
  if (blobType != SIMPLEBLOB) return FailWith(NTE_BAD_TYPE);
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  auto wrapping = LookupAs<RsaKeyObject>(expKey);
  if (!wrapping) return FailWith(NTE_BAD_PUBLIC_KEY);
  std::lock_guard<std::mutex> g(k->lock);
  // Tested before the size is answered, so even a size query fails for a key that is not
  // exportable.
  if (!k->exportable) return FailWith(NTE_BAD_KEY_STATE);
  const size_t modulus = RsaBytes(wrapping->pkey);
  if (modulus == 0) return FailWith(NTE_BAD_PUBLIC_KEY);
  // A 2048-bit wrapping key has 256 modulus bytes, so its blob takes 268.
  const DWORD needed = static_cast<DWORD>(kSimpleBlobHeaderBytes + modulus);
  if (data == nullptr) {
    *dataLen = needed;
    return TRUE;
  }
  if (*dataLen < needed) {
    *dataLen = needed;
    return FailWith(ERROR_MORE_DATA);
  }
  std::vector<BYTE> wrapped;
  // The caller's buffer was measured by modulus, so output of another length must not reach the
  // copy below. Nothing is written to data until this succeeds.
  if (!RsaEncrypt(wrapping->pkey, k->material.data(), k->material.size(), &wrapped) || wrapped.size() != modulus)
    return FailWith(NTE_FAIL);
  data[0] = static_cast<BYTE>(SIMPLEBLOB);
  data[1] = CUR_BLOB_VERSION;
  data[2] = data[3] = 0;
  PutDword(data + 4, k->algid);
  PutDword(data + 8, CALG_RSA_KEYX);
  std::reverse_copy(wrapped.begin(), wrapped.end(), data + kSimpleBlobHeaderBytes);  // least significant first
  *dataLen = needed;
  return TRUE;
}

BOOL CryptImportKey(HCRYPTPROV prov, const BYTE* data, DWORD dataLen, HCRYPTKEY pubKey, DWORD flags, HCRYPTKEY* key) {
  if (key == nullptr || (data == nullptr && dataLen != 0)) return FailWith(ERROR_INVALID_PARAMETER);
  auto ctx = LookupAs<ProviderContext>(prov);
  if (!ctx) return FailWith(NTE_BAD_UID);
  if (pubKey != 0) return FailWith(NTE_BAD_KEY);  // only the context's own exchange key unwraps
  if ((flags & ~CRYPT_EXPORTABLE) != 0) return FailWith(NTE_BAD_FLAGS);
  if (dataLen < kSimpleBlobHeaderBytes) return FailWith(NTE_BAD_DATA);
  if (data[0] != SIMPLEBLOB) return FailWith(NTE_BAD_TYPE);
  if (data[1] != CUR_BLOB_VERSION || data[2] != 0 || data[3] != 0) return FailWith(NTE_BAD_DATA);
  if (GetDword(data + 4) != CALG_RC2 || GetDword(data + 8) != CALG_RSA_KEYX) return FailWith(NTE_BAD_ALGID);
  std::vector<BYTE> material;
  {
    // Held from the null test through decryption, so that the key checked is the key used.
    std::lock_guard<std::mutex> g(ctx->lock);
    if (ctx->exchangeKey == nullptr) return FailWith(NTE_NO_KEY);
    // The header check above keeps this subtraction from wrapping. A 268-byte blob leaves 256
    // bytes, which fits only a modulus of 256 bytes.
    if (dataLen - kSimpleBlobHeaderBytes != RsaBytes(ctx->exchangeKey)) return FailWith(NTE_BAD_DATA);
    std::vector<BYTE> wrapped(data + kSimpleBlobHeaderBytes, data + dataLen);
    // Undoes the reversal made by CryptExportKey, giving RsaDecrypt the byte order that RsaEncrypt
    // produced.
    std::reverse(wrapped.begin(), wrapped.end());
    if (!RsaDecrypt(ctx->exchangeKey, wrapped.data(), wrapped.size(), &material)) return FailWith(NTE_BAD_DATA);
  }
  if (material.size() < kMinRc2KeyBytes || material.size() > kMaxRc2KeyBytes) {
    // Rejected material never reaches a KeyObject, whose destructor would wipe it.
    OPENSSL_cleanse(material.data(), material.size());
    return FailWith(NTE_BAD_DATA);
  }
  auto object = std::make_shared<KeyObject>();
  object->algid = CALG_RC2;
  object->material = std::move(material);
  // An unwrapped key works at its full length, 16 bytes giving 128 effective bits, unlike a
  // derived key with its fixed 40.
  object->effectiveBits = static_cast<DWORD>(object->material.size() * 8);
  object->exportable = (flags & CRYPT_EXPORTABLE) != 0;
  *key = InsertObject(std::move(object));
  return TRUE;
}
