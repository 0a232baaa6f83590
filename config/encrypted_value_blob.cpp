// encryptKeyValue and decryptKeyValue: the record under a fresh RC2 session key, the session
// key wrapped with the key set's exchange key, and the blob that holds both.
#include <cstring>

#include "config/encrypted_value.h"
#include "config/settings_debug.h"
#include "platform/base/last_error.h"
#include "platform/crypto/crypto.h"

namespace {

constexpr DWORD kBlobHeaderBytes = 12;  // total size, key blob size, cipher size

DWORD KeySetFlags(BOOL fUser) { return fUser ? 0 : CRYPT_MACHINE_KEYSET; }

BOOL OpenKeySet(BOOL fUser, HCRYPTPROV* phProv) {
  return CryptAcquireContextW(phProv, kBtKeyContainerName, MS_DEF_PROV_W, PROV_RSA_FULL, KeySetFlags(fUser));
}

void PutDword(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }
DWORD GetDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Keys and the context released on every path.
struct CryptHandles {
  HCRYPTPROV hProv = 0;
  HCRYPTKEY hExchangeKey = 0;
  HCRYPTKEY hSessionKey = 0;
  ~CryptHandles() {
    if (hSessionKey != 0) CryptDestroyKey(hSessionKey);
    if (hExchangeKey != 0) CryptDestroyKey(hExchangeKey);
    if (hProv != 0) CryptReleaseContext(hProv, 0);
  }
};

bool Encrypt(CryptHandles& h, const BYTE* pPlain, DWORD dwPlainLength, std::vector<BYTE>* pBlob) {
  if (!CryptGetUserKey(h.hProv, AT_KEYEXCHANGE, &h.hExchangeKey)) {
    if (GetLastError() != NTE_NO_KEY || !CryptGenKey(h.hProv, AT_KEYEXCHANGE, 0, &h.hExchangeKey)) return false;
  }
  if (!CryptGenKey(h.hProv, CALG_RC2, CRYPT_EXPORTABLE, &h.hSessionKey)) return false;
  DWORD dwKeyBlobSize = 0;
  if (!CryptExportKey(h.hSessionKey, h.hExchangeKey, SIMPLEBLOB, 0, nullptr, &dwKeyBlobSize)) return false;
  DWORD dwCipherSize = dwPlainLength;
  if (!CryptEncrypt(h.hSessionKey, 0, TRUE, 0, nullptr, &dwCipherSize, 0)) return false;
  const DWORD dwTotal = kBlobHeaderBytes + dwKeyBlobSize + dwCipherSize;
  if (dwTotal < dwCipherSize) return false;  // wrapped around
  std::vector<BYTE> blob(dwTotal);
  PutDword(blob.data(), dwTotal);
  PutDword(blob.data() + 4, dwKeyBlobSize);
  DWORD dwExported = dwKeyBlobSize;
  if (!CryptExportKey(h.hSessionKey, h.hExchangeKey, SIMPLEBLOB, 0, blob.data() + 8, &dwExported) ||
      dwExported != dwKeyBlobSize)
    return false;
  BYTE* pCipher = blob.data() + 12 + dwKeyBlobSize;
  PutDword(pCipher - 4, dwCipherSize);
  if (dwPlainLength != 0) std::memcpy(pCipher, pPlain, dwPlainLength);
  DWORD dwLength = dwPlainLength;
  if (!CryptEncrypt(h.hSessionKey, 0, TRUE, 0, pCipher, &dwLength, dwCipherSize) || dwLength != dwCipherSize)
    return false;
  *pBlob = std::move(blob);
  return true;
}

}  // namespace

bool ParseEncryptedBlob(const BYTE* pBlob, DWORD dwLength, EncryptedBlobParts* pParts) {
  if (pBlob == nullptr || dwLength < kBlobHeaderBytes) return false;
  const DWORD dwTotal = GetDword(pBlob);
  const DWORD dwKeyBlobSize = GetDword(pBlob + 4);
  if (dwTotal != dwLength || dwKeyBlobSize > dwTotal - kBlobHeaderBytes) return false;
  const DWORD dwCipherSize = GetDword(pBlob + 8 + dwKeyBlobSize);
  if (dwCipherSize != dwTotal - kBlobHeaderBytes - dwKeyBlobSize) return false;
  *pParts = {pBlob + 8, dwKeyBlobSize, pBlob + 12 + dwKeyBlobSize, dwCipherSize};
  return true;
}

bool encryptKeyValue(BOOL fUser, const BYTE* pPlain, DWORD dwPlainLength, std::vector<BYTE>* pBlob) {
  CryptHandles h;
  if (!OpenKeySet(fUser, &h.hProv)) {
    const DWORD dwError = GetLastError();
    CfgDebugPrint("encryptKeyValue: CryptAcquireContext failed. keyset=0x%x, Error=%d (0x%x)\n",
                  static_cast<unsigned>(KeySetFlags(fUser)), static_cast<int>(dwError), static_cast<unsigned>(dwError));
    // Only a key set that is not there is made anew: one that exists but cannot be opened
    // still holds every value written under it, and deleting it would lose them all.
    if (dwError != NTE_BAD_KEYSET) return false;
    if (fUser) BtInitializeUserKeyContainer();
    else BtInitializeMachineKeyContainer();
    if (!OpenKeySet(fUser, &h.hProv)) {
      const DWORD dwError2 = GetLastError();
      CfgDebugPrint("encryptKeyValue: CryptAcquireContext 2 failed. Error=%d (0x%x)\n", static_cast<int>(dwError2),
                    static_cast<unsigned>(dwError2));
      return false;
    }
  }
  return Encrypt(h, pPlain, dwPlainLength, pBlob);
}

bool decryptKeyValue(BOOL fUser, const BYTE* pBlob, DWORD dwBlobLength, zel::config::WipedBytes* pPlain) {
  EncryptedBlobParts parts{};
  if (!ParseEncryptedBlob(pBlob, dwBlobLength, &parts)) return false;
  CryptHandles h;
  if (!OpenKeySet(fUser, &h.hProv)) return false;
  if (!CryptImportKey(h.hProv, parts.pKeyBlob, parts.dwKeyBlobSize, 0, 0, &h.hSessionKey)) return false;
  zel::config::WipedBytes plain(parts.dwCipherSize);
  if (parts.dwCipherSize != 0) std::memcpy(plain.data(), parts.pCipher, parts.dwCipherSize);
  DWORD dwLength = parts.dwCipherSize;
  if (!CryptDecrypt(h.hSessionKey, 0, TRUE, 0, plain.data(), &dwLength)) return false;
  plain.shrink(dwLength);
  *pPlain = std::move(plain);
  return true;
}
