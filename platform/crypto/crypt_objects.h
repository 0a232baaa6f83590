// Internal to platform/crypto: the objects behind provider, hash and key handles. Each
// handle names one object in one table; an object in use stays alive until its call ends.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include <openssl/evp.h>

#include "platform/crypto/crypto.h"

namespace zel::crypto {

struct CryptObject {
  virtual ~CryptObject() = default;
};

struct ProviderContext : CryptObject {};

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
  std::mutex lock;
  ALG_ID algid = 0;
  std::vector<BYTE> material;
  DWORD effectiveBits = 40;
  std::array<BYTE, kRc2BlockBytes> chain{};  // the IV of the next call
};

ULONG_PTR InsertObject(std::shared_ptr<CryptObject> object);
std::shared_ptr<CryptObject> LookupObject(ULONG_PTR handle);
bool RemoveObject(ULONG_PTR handle);

template <class T>
std::shared_ptr<T> LookupAs(ULONG_PTR handle) {
  return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

BOOL FailWith(DWORD error);
// The hash's value, finishing it; false for a handle that is no hash.
bool HashValue(ULONG_PTR hash, std::vector<BYTE>* value);

}  // namespace zel::crypto
