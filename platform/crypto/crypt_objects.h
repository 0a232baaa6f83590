// Internal to platform/crypto: the objects behind provider, hash and key handles. Each
// handle names one object in one table; an object in use stays alive until its call ends.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/crypto/crypto.h"

namespace zel::crypto {

struct CryptObject {
  virtual ~CryptObject() = default;
};

// A verify-only context has no container; the others hold their container's name and the
// exchange key read from it, if it has one.
struct ProviderContext : CryptObject {
  ~ProviderContext() override { EVP_PKEY_free(exchangeKey); }
  std::mutex lock;
  bool verifyOnly = true;
  bool machine = false;
  std::string container;
  EVP_PKEY* exchangeKey = nullptr;
};

// An RSA key-exchange pair (shared with its context).
struct RsaKeyObject : CryptObject {
  ~RsaKeyObject() override { EVP_PKEY_free(pkey); }
  EVP_PKEY* pkey = nullptr;
};

struct HashObject : CryptObject {
  ~HashObject() override { EVP_MD_CTX_free(context); }
  std::mutex lock;  // a handle may be used from several threads
  ALG_ID algid = 0;
  EVP_MD_CTX* context = nullptr;
  bool finished = false;
  std::vector<BYTE> value;  // once finished
};

inline constexpr size_t kRc2BlockBytes = 8;

struct KeyObject : CryptObject {
  ~KeyObject() override { OPENSSL_cleanse(material.data(), material.size()); }
  std::mutex lock;
  ALG_ID algid = 0;
  std::vector<BYTE> material;
  DWORD effectiveBits = 40;
  std::array<BYTE, kRc2BlockBytes> chain{};  // the IV of the next call
  bool exportable = false;
};

ULONG_PTR InsertObject(std::shared_ptr<CryptObject> object);
std::shared_ptr<CryptObject> LookupObject(ULONG_PTR handle);
bool RemoveObject(ULONG_PTR handle);

template <class T>
std::shared_ptr<T> LookupAs(ULONG_PTR handle) {
  return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

BOOL FailWith(DWORD error);
// A context over the named key container (UTF-8; flags as CryptAcquireContext's, without
// CRYPT_VERIFYCONTEXT).
BOOL AcquireContainer(HCRYPTPROV* prov, const std::string& container, DWORD flags);
// The hash's value, finishing it; false for a handle that is no hash.
bool HashValue(ULONG_PTR hash, std::vector<BYTE>* value);

}  // namespace zel::crypto
