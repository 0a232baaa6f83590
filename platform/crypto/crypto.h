// CryptoAPI as far as the system uses it: verify-only provider contexts, SHA-1 and MD5
// hashes, RC2 keys derived from a hash, and CBC encryption with the API's padding.
#pragma once

#include "platform/base/win_types.h"

using HCRYPTPROV = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using ALG_ID = unsigned int;

inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;
inline constexpr char MS_ENHANCED_PROV_A[] = "Microsoft Enhanced Cryptographic Provider v1.0";
inline constexpr WCHAR MS_ENHANCED_PROV_W[] = u"Microsoft Enhanced Cryptographic Provider v1.0";
inline constexpr char MS_STRONG_PROV_A[] = "Microsoft Strong Cryptographic Provider";

inline constexpr ALG_ID CALG_MD5 = 0x8003;
inline constexpr ALG_ID CALG_SHA1 = 0x8004;
inline constexpr ALG_ID CALG_RC2 = 0x6602;

inline constexpr DWORD CRYPT_EXPORTABLE = 0x1;
inline constexpr DWORD CRYPT_NO_SALT = 0x10;

inline constexpr DWORD HP_ALGID = 0x1;
inline constexpr DWORD HP_HASHVAL = 0x2;
inline constexpr DWORD HP_HASHSIZE = 0x4;

inline constexpr DWORD KP_EFFECTIVE_KEYLEN = 19;
inline constexpr DWORD KP_KEYLEN = 9;

inline constexpr DWORD NTE_BAD_UID = 0x80090001;
inline constexpr DWORD NTE_BAD_HASH = 0x80090002;
inline constexpr DWORD NTE_BAD_KEY = 0x80090003;
inline constexpr DWORD NTE_BAD_LEN = 0x80090004;
inline constexpr DWORD NTE_BAD_DATA = 0x80090005;
inline constexpr DWORD NTE_BAD_ALGID = 0x80090008;
inline constexpr DWORD NTE_BAD_FLAGS = 0x80090009;
inline constexpr DWORD NTE_BAD_TYPE = 0x8009000A;
inline constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000B;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
inline constexpr DWORD NTE_PROV_TYPE_NOT_DEF = 0x80090017;
inline constexpr DWORD NTE_KEYSET_NOT_DEF = 0x80090019;

// Only CRYPT_VERIFYCONTEXT contexts exist here (no key containers: NTE_BAD_KEYSET). The
// provider is the enhanced or strong one (NULL: the strong one); others NTE_KEYSET_NOT_DEF.
BOOL CryptAcquireContextA(HCRYPTPROV* prov, LPCSTR container, LPCSTR provider, DWORD provType, DWORD flags);
BOOL CryptAcquireContextW(HCRYPTPROV* prov, LPCWSTR container, LPCWSTR provider, DWORD provType, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);

BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID algid, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
// NTE_BAD_HASH_STATE once the value was read or a key derived from it.
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD dataLen, DWORD flags);
// HP_HASHVAL, HP_HASHSIZE, HP_ALGID; a NULL buffer asks the size, a short one ERROR_MORE_DATA.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* dataLen, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);

// CALG_RC2 only. The key is the first bytes of the hash value: the length in bits comes from
// the upper 16 bits of flags, 128 by default (40 to 128, a multiple of 8); no salt. Its
// effective length is 40 bits, as the API sets for RC2, and its IV is eight zero bytes.
BOOL CryptDeriveKey(HCRYPTPROV prov, ALG_ID algid, HCRYPTHASH baseData, DWORD flags, HCRYPTKEY* key);
// KP_EFFECTIVE_KEYLEN and KP_KEYLEN, as DWORDs.
BOOL CryptGetKeyParam(HCRYPTKEY key, DWORD param, BYTE* data, DWORD* dataLen, DWORD flags);
BOOL CryptDestroyKey(HCRYPTKEY key);

// CBC over the key's chained state. A final call adds 1 to 8 bytes of PKCS#5 padding (so the
// result is the next multiple of 8 above dataLen) and resets the chain; a non-final one takes
// whole blocks (else NTE_BAD_LEN). NULL data asks the size; a bufLen too small for the result
// fails with ERROR_MORE_DATA and *dataLen set to the size needed.
BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen, DWORD bufLen);
// Whole blocks only; a final call checks and strips the padding (NTE_BAD_DATA when it is not
// 1 to 8 bytes of its own length, or the length is no multiple of 8).
BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen);
