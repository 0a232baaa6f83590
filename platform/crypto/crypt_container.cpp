// Provider contexts over key containers, their exchange pair, random RC2 keys and the
// container's security descriptor.
#include <openssl/crypto.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/crypt_objects.h"
#include "platform/crypto/key_container.h"
#include "platform/crypto/openssl_library.h"
#include "platform/crypto/rsa_key.h"

namespace zel::crypto {
namespace {

constexpr DWORD kDefaultRc2Bits = 128;
constexpr DWORD kMinRc2Bits = 40;

std::shared_ptr<RsaKeyObject> ShareKey(EVP_PKEY* pkey) {
  auto object = std::make_shared<RsaKeyObject>();
  EVP_PKEY_up_ref(pkey);
  object->pkey = pkey;
  return object;
}

BOOL GenerateExchangeKey(ProviderContext& ctx, DWORD flags, HCRYPTKEY* key) {
  if (ctx.verifyOnly) return FailWith(NTE_BAD_KEYSET);
  if ((flags & 0xFFFF) != 0 && (flags & 0xFFFF) != CRYPT_EXPORTABLE) return FailWith(NTE_BAD_FLAGS);
  const DWORD bits = (flags >> 16) != 0 ? (flags >> 16) : kDefaultExchangeKeyBits;
  if (bits < kMinRsaBits || bits > kMaxRsaBits || bits % 64 != 0) return FailWith(NTE_BAD_FLAGS);
  EVP_PKEY* pkey = GenerateRsaKey(bits);
  if (pkey == nullptr) return FailWith(NTE_FAIL);
  std::vector<BYTE> der, existing;
  const bool encoded = EncodeRsaKey(pkey, &der);
  const DWORD stored = encoded ? StoreFirstKey({ctx.machine, ctx.container}, der, &existing) : NTE_FAIL;
  OPENSSL_cleanse(der.data(), der.size());
  if (stored == NTE_EXISTS) {
    // Another context made the pair first: what it wrapped stays readable with that one.
    EVP_PKEY_free(pkey);
    pkey = DecodeRsaKey(existing);
    OPENSSL_cleanse(existing.data(), existing.size());
    if (pkey == nullptr) return FailWith(NTE_KEYSET_ENTRY_BAD);
  } else if (stored != 0) {
    EVP_PKEY_free(pkey);
    return FailWith(stored);
  }
  std::lock_guard<std::mutex> g(ctx.lock);
  EVP_PKEY_free(ctx.exchangeKey);
  ctx.exchangeKey = pkey;
  *key = InsertObject(ShareKey(pkey));
  return TRUE;
}

BOOL GenerateRc2Key(DWORD flags, HCRYPTKEY* key) {
  if (Algorithms().rc2Cbc == nullptr) return FailWith(NTE_BAD_ALGID);
  if ((flags & 0xFFFF & ~CRYPT_EXPORTABLE) != 0) return FailWith(NTE_BAD_FLAGS);
  const DWORD bits = (flags >> 16) != 0 ? (flags >> 16) : kDefaultRc2Bits;
  if (bits < kMinRc2Bits || bits > kDefaultRc2Bits || bits % 8 != 0) return FailWith(NTE_BAD_FLAGS);
  auto object = std::make_shared<KeyObject>();
  object->algid = CALG_RC2;
  object->material.assign(bits / 8, 0);
  if (!RandomBytes(object->material.data(), object->material.size())) return FailWith(NTE_FAIL);
  object->effectiveBits = bits;
  object->exportable = (flags & CRYPT_EXPORTABLE) != 0;
  *key = InsertObject(std::move(object));
  return TRUE;
}

}  // namespace

BOOL AcquireContainer(HCRYPTPROV* prov, const std::string& container, DWORD flags) {
  const ContainerName name{(flags & CRYPT_MACHINE_KEYSET) != 0, container};
  if (name.name.empty() || name.name.size() > kMaxContainerNameBytes) return FailWith(NTE_BAD_KEYSET);
  const bool create = (flags & CRYPT_NEWKEYSET) != 0;
  if (create && (flags & CRYPT_DELETEKEYSET) != 0) return FailWith(NTE_BAD_FLAGS);
  if ((flags & CRYPT_DELETEKEYSET) != 0) {
    if (const DWORD e = DeleteContainer(name); e != 0) return FailWith(e);
    *prov = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  std::vector<BYTE> contents;
  if (const DWORD e = create ? CreateContainer(name) : ReadContainer(name, &contents); e != 0) return FailWith(e);
  auto ctx = std::make_shared<ProviderContext>();
  ctx->verifyOnly = false;
  ctx->machine = name.machine;
  ctx->container = name.name;
  if (!contents.empty()) {
    ctx->exchangeKey = DecodeRsaKey(contents);
    OPENSSL_cleanse(contents.data(), contents.size());
    if (ctx->exchangeKey == nullptr) return FailWith(NTE_KEYSET_ENTRY_BAD);
  }
  *prov = InsertObject(std::move(ctx));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace zel::crypto

using namespace zel::crypto;

BOOL CryptGenKey(HCRYPTPROV prov, ALG_ID algid, DWORD flags, HCRYPTKEY* key) {
  if (key == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  auto ctx = LookupAs<ProviderContext>(prov);
  if (!ctx) return FailWith(NTE_BAD_UID);
  if (algid == AT_KEYEXCHANGE || algid == CALG_RSA_KEYX) return GenerateExchangeKey(*ctx, flags, key);
  if (algid == CALG_RC2) return GenerateRc2Key(flags, key);
  return FailWith(NTE_BAD_ALGID);
}

BOOL CryptGetUserKey(HCRYPTPROV prov, DWORD keySpec, HCRYPTKEY* userKey) {
  if (userKey == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  auto ctx = LookupAs<ProviderContext>(prov);
  if (!ctx) return FailWith(NTE_BAD_UID);
  if (keySpec != AT_KEYEXCHANGE) return FailWith(keySpec == AT_SIGNATURE ? NTE_NO_KEY : NTE_BAD_KEY);
  std::lock_guard<std::mutex> g(ctx->lock);
  if (ctx->exchangeKey == nullptr) return FailWith(NTE_NO_KEY);
  *userKey = InsertObject(ShareKey(ctx->exchangeKey));
  return TRUE;
}

// Which parts of the descriptor the flags name does not matter: the owner-only file stands for all.
BOOL CryptSetProvParam(HCRYPTPROV prov, DWORD param, const BYTE* data, DWORD /*flags*/) {
  auto ctx = LookupAs<ProviderContext>(prov);
  if (!ctx) return FailWith(NTE_BAD_UID);
  if (param != PP_KEYSET_SEC_DESCR) return FailWith(NTE_BAD_TYPE);
  if (ctx->verifyOnly) return FailWith(NTE_BAD_KEYSET);
  if (data == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  return TRUE;
}
