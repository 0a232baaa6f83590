// Hash objects: SHA-1 and MD5 over OpenSSL's digests.
#include "platform/crypto/crypt_objects.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/openssl_library.h"

namespace zel::crypto {
namespace {

// Runs hash handles over OpenSSL digest contexts. The calls that feed or read a hash turn its
// handle into a HashObject and work under that object's lock. A hash moves one way, from open to
// finished: CryptHashData feeds it while open, and Finish closes it the first time the value is
// wanted, by CryptGetHashParam or by HashValue for key derivation. After that the cached value
// answers further reads and more data is refused.
BOOL CopyOut(const BYTE* value, DWORD size, BYTE* data, DWORD* dataLen) {
  if (data == nullptr) {
    *dataLen = size;
    return TRUE;
  }
  if (*dataLen < size) {
    *dataLen = size;
    return FailWith(ERROR_MORE_DATA);
  }
  std::memcpy(data, value, size);
  *dataLen = size;
  return TRUE;
}

// The caller holds h.lock. OpenSSL finalises a digest once, so the bytes are kept in h.value and
// later calls return at once; on failure finished stays false.
bool Finish(HashObject& h) {
  if (h.finished) return true;
  unsigned int size = 0;
  BYTE value[EVP_MAX_MD_SIZE];
  if (EVP_DigestFinal_ex(h.context, value, &size) != 1) return false;
  h.value.assign(value, value + size);
  h.finished = true;
  return true;
}

}  // namespace

// The hash value (finishing the hash), for CryptDeriveKey.
bool HashValue(ULONG_PTR handle, std::vector<BYTE>* value) {
  auto h = LookupAs<HashObject>(handle);
  if (!h) return false;
  std::lock_guard<std::mutex> g(h->lock);
  if (!Finish(*h)) return false;
  *value = h->value;
  return true;
}

}  // namespace zel::crypto

using namespace zel::crypto;

BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID algid, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash) {
  if (hash == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (!LookupAs<ProviderContext>(prov)) return FailWith(NTE_BAD_UID);
  if (key != 0) return FailWith(NTE_BAD_KEY);  // only keyed hashes take one
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  const EVP_MD* md = algid == CALG_SHA1 ? Algorithms().sha1 : algid == CALG_MD5 ? Algorithms().md5 : nullptr;
  // An unknown algorithm and a digest that Algorithms() holds as null both end here.
  if (md == nullptr) return FailWith(NTE_BAD_ALGID);
  auto object = std::make_shared<HashObject>();
  object->algid = algid;
  object->context = EVP_MD_CTX_new();
  // On failure the shared_ptr drops the object, whose destructor frees the context; no handle has
  // been issued yet.
  if (object->context == nullptr || EVP_DigestInit_ex2(object->context, md, nullptr) != 1)
    return FailWith(ERROR_NOT_ENOUGH_MEMORY);
  *hash = InsertObject(std::move(object));
  return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD dataLen, DWORD flags) {
  auto h = LookupAs<HashObject>(hash);
  if (!h) return FailWith(NTE_BAD_HASH);
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  if (data == nullptr && dataLen > 0) return FailWith(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(h->lock);
  if (h->finished) return FailWith(NTE_BAD_HASH_STATE);
  if (dataLen > 0 && EVP_DigestUpdate(h->context, data, dataLen) != 1) return FailWith(NTE_BAD_HASH);
  return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* dataLen, DWORD flags) {
  auto h = LookupAs<HashObject>(hash);
  if (!h) return FailWith(NTE_BAD_HASH);
  if (dataLen == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  std::lock_guard<std::mutex> g(h->lock);
  switch (param) {
    case HP_ALGID: {
      const DWORD id = h->algid;
      return CopyOut(reinterpret_cast<const BYTE*>(&id), sizeof id, data, dataLen);
    }
    case HP_HASHSIZE: {
      const DWORD size = static_cast<DWORD>(EVP_MD_CTX_get_size(h->context));
      return CopyOut(reinterpret_cast<const BYTE*>(&size), sizeof size, data, dataLen);
    }
    case HP_HASHVAL:
      if (data == nullptr) {  // asking the size does not finish the hash
        *dataLen = static_cast<DWORD>(EVP_MD_CTX_get_size(h->context));
        return TRUE;
      }
      if (!Finish(*h)) return FailWith(NTE_BAD_HASH);
      // A short buffer fails with the hash already finished: for SHA-1, 10 bytes of room give
      // ERROR_MORE_DATA and 20 in *dataLen, and a retry reads the cached value.
      return CopyOut(h->value.data(), static_cast<DWORD>(h->value.size()), data, dataLen);
    default:
      return FailWith(NTE_BAD_TYPE);
  }
}

BOOL CryptDestroyHash(HCRYPTHASH hash) {
  // The type check keeps a key or provider handle from being removed here. A call still holding
  // the object keeps it alive until it returns.
  if (!LookupAs<HashObject>(hash) || !RemoveObject(hash)) return FailWith(NTE_BAD_HASH);
  return TRUE;
}
