// RC2 keys derived from a hash, and CBC encryption and decryption with the API's padding
// over OpenSSL's RC2 (legacy provider).
#include "platform/crypto/crypt_objects.h"

#include <openssl/core_names.h>
#include <openssl/params.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/openssl_library.h"

namespace zel::crypto {
namespace {

// Derives RC2 keys from hashes and encrypts or decrypts caller buffers in place. CryptDeriveKey
// cuts the key out of the hash value and stores it as a KeyObject; CryptEncrypt and CryptDecrypt
// handle the padding themselves and leave the cipher work to RunBlocks. What carries over between
// calls is the key's chain, guarded by its lock: a message may be split over several non-final
// calls, which must come in order, and a final call whose cipher work succeeds sets the chain back
// to zeros.
constexpr DWORD kDefaultKeyBits = 128;
constexpr DWORD kMinKeyBits = 40;
constexpr DWORD kDefaultEffectiveBits = 40;  // what the API sets for RC2 keys
constexpr DWORD kAllowedDeriveFlags = CRYPT_EXPORTABLE | CRYPT_NO_SALT;

// Runs whole blocks through RC2-CBC from the key's chain, and moves the chain on.
bool RunBlocks(KeyObject& k, bool encrypt, BYTE* data, size_t size) {
  if (size == 0) return true;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  size_t bits = k.effectiveBits;
  size_t keyLength = k.material.size();
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_KEYLEN, &keyLength),
                               OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_RC2_KEYBITS, &bits),
                               OSSL_PARAM_construct_end()};
  std::array<BYTE, kRc2BlockBytes> nextChain{};
  // Decryption overwrites the ciphertext in place, so its last block is saved before the cipher
  // runs.
  std::memcpy(nextChain.data(), data + size - kRc2BlockBytes, kRc2BlockBytes);
  int written = 0;
  // The key length is set in a first init and the key loaded in a second, so OpenSSL reads only as
  // many key bytes as material holds. With padding off, Update puts out each whole block at once,
  // so written must equal size and no final step is needed.
  const bool ok = EVP_CipherInit_ex2(ctx, Algorithms().rc2Cbc, nullptr, nullptr, encrypt ? 1 : 0, params) == 1 &&
                  EVP_CipherInit_ex2(ctx, nullptr, k.material.data(), k.chain.data(), encrypt ? 1 : 0, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                  EVP_CipherUpdate(ctx, data, &written, data, static_cast<int>(size)) == 1 &&
                  static_cast<size_t>(written) == size;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  // The chain is the last ciphertext block: the output when encrypting, the input otherwise.
  if (encrypt) std::memcpy(nextChain.data(), data + size - kRc2BlockBytes, kRc2BlockBytes);
  k.chain = nextChain;
  return true;
}

}  // namespace
}  // namespace zel::crypto

using namespace zel::crypto;

BOOL CryptDeriveKey(HCRYPTPROV prov, ALG_ID algid, HCRYPTHASH baseData, DWORD flags, HCRYPTKEY* key) {
  if (key == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (!LookupAs<ProviderContext>(prov)) return FailWith(NTE_BAD_UID);
  if (algid != CALG_RC2 || Algorithms().rc2Cbc == nullptr) return FailWith(NTE_BAD_ALGID);
  if ((flags & 0xFFFF & ~kAllowedDeriveFlags) != 0) return FailWith(NTE_BAD_FLAGS);
  // The upper half of flags is a length in bits: 0x00380000 gives 56, so seven bytes of the hash
  // become the key.
  const DWORD bits = (flags >> 16) != 0 ? (flags >> 16) : kDefaultKeyBits;
  if (bits < kMinKeyBits || bits > kDefaultKeyBits || bits % 8 != 0) return FailWith(NTE_BAD_FLAGS);
  std::vector<BYTE> value;
  // This finishes the hash, so it comes after the argument checks: a call rejected above leaves
  // the hash open for more data.
  if (!HashValue(baseData, &value)) return FailWith(NTE_BAD_HASH);
  if (value.size() < bits / 8) return FailWith(NTE_BAD_LEN);  // longer keys than the hash: not needed here
  auto object = std::make_shared<KeyObject>();
  object->algid = algid;
  object->material.assign(value.begin(), value.begin() + bits / 8);
  object->effectiveBits = kDefaultEffectiveBits;
  *key = InsertObject(std::move(object));
  return TRUE;
}

BOOL CryptGetKeyParam(HCRYPTKEY key, DWORD param, BYTE* data, DWORD* dataLen, DWORD flags) {
  auto k = LookupAs<KeyObject>(key);
  if (!k) return FailWith(NTE_BAD_KEY);
  if (dataLen == nullptr || flags != 0) return FailWith(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(k->lock);
  DWORD value = 0;
  if (param == KP_EFFECTIVE_KEYLEN) {
    value = k->effectiveBits;
  } else if (param == KP_KEYLEN) {
    value = static_cast<DWORD>(k->material.size() * 8);
  } else {
    return FailWith(NTE_BAD_TYPE);
  }
  if (data != nullptr) {
    if (*dataLen < sizeof value) {
      *dataLen = sizeof value;
      return FailWith(ERROR_MORE_DATA);
    }
    std::memcpy(data, &value, sizeof value);
  }
  *dataLen = sizeof value;
  return TRUE;
}

BOOL CryptDestroyKey(HCRYPTKEY key) {
  if ((!LookupAs<KeyObject>(key) && !LookupAs<RsaKeyObject>(key)) || !RemoveObject(key)) return FailWith(NTE_BAD_KEY);
  return TRUE;
}

BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen,
                  DWORD bufLen) {
  auto k = LookupAs<KeyObject>(key);
  if (!k) return FailWith(NTE_BAD_KEY);
  if (hash != 0) return FailWith(NTE_BAD_HASH);  // hashing while encrypting is not used
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  if (dataLen == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const DWORD length = *dataLen;
  if (!final && length % kRc2BlockBytes != 0) return FailWith(NTE_BAD_LEN);
  // A final call adds at least one byte: length 5 needs 8, with three padding bytes of value 3,
  // and length 8 needs 16, with eight of value 8.
  const DWORD needed = final ? (length / kRc2BlockBytes + 1) * kRc2BlockBytes : length;
  // At length 0xFFFFFFF8 the next multiple does not fit a DWORD and needed becomes 0.
  if (needed < length) return FailWith(NTE_BAD_LEN);  // wrapped around
  if (data == nullptr) {
    *dataLen = needed;
    return TRUE;
  }
  if (bufLen < needed) {
    *dataLen = needed;
    return FailWith(ERROR_MORE_DATA);
  }
  std::lock_guard<std::mutex> g(k->lock);
  if (final) std::memset(data + length, static_cast<int>(needed - length), needed - length);
  if (!RunBlocks(*k, true, data, needed)) return FailWith(NTE_BAD_KEY);
  if (final) k->chain = {};
  *dataLen = needed;
  return TRUE;
}

BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen) {
  auto k = LookupAs<KeyObject>(key);
  if (!k) return FailWith(NTE_BAD_KEY);
  if (hash != 0) return FailWith(NTE_BAD_HASH);
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  if (dataLen == nullptr || (data == nullptr && *dataLen > 0)) return FailWith(ERROR_INVALID_PARAMETER);
  const DWORD length = *dataLen;
  // A final message holds at least one padding byte, so it cannot be empty; this also keeps
  // data[length - 1] in range below.
  if (length % kRc2BlockBytes != 0 || (final && length == 0)) return FailWith(NTE_BAD_DATA);
  std::lock_guard<std::mutex> g(k->lock);
  if (!RunBlocks(*k, false, data, length)) return FailWith(NTE_BAD_KEY);
  if (!final) return TRUE;
  // Reset before the padding is checked, so a message with bad padding still leaves the key ready
  // for the next one.
  k->chain = {};
  const BYTE pad = data[length - 1];
  // The upper bound keeps length - pad from wrapping. With length 16 and a last byte of 3, bytes
  // 13 to 15 must be 3 and *dataLen becomes 13.
  if (pad == 0 || pad > kRc2BlockBytes) return FailWith(NTE_BAD_DATA);
  for (DWORD i = length - pad; i < length; ++i)
    if (data[i] != pad) return FailWith(NTE_BAD_DATA);
  *dataLen = length - pad;
  return TRUE;
}
