// CryptoAPI as far as the system uses it: provider contexts (verify-only, or over a key
// container, key_container.h), SHA-1 and MD5 hashes, RC2 keys derived from a hash or random,
// RSA key-exchange pairs, SIMPLEBLOB export and import, and CBC encryption with the API's
// padding.
#pragma once

#include "platform/base/win_types.h"

using HCRYPTPROV = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using ALG_ID = unsigned int;

inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;
inline constexpr DWORD CRYPT_NEWKEYSET = 0x8;
inline constexpr DWORD CRYPT_DELETEKEYSET = 0x10;
inline constexpr DWORD CRYPT_MACHINE_KEYSET = 0x20;
inline constexpr DWORD CRYPT_SILENT = 0x40;
inline constexpr char MS_DEF_PROV_A[] = "Microsoft Base Cryptographic Provider v1.0";
inline constexpr WCHAR MS_DEF_PROV_W[] = u"Microsoft Base Cryptographic Provider v1.0";
inline constexpr char MS_ENHANCED_PROV_A[] = "Microsoft Enhanced Cryptographic Provider v1.0";
inline constexpr WCHAR MS_ENHANCED_PROV_W[] = u"Microsoft Enhanced Cryptographic Provider v1.0";
inline constexpr char MS_STRONG_PROV_A[] = "Microsoft Strong Cryptographic Provider";

inline constexpr ALG_ID CALG_MD5 = 0x8003;
inline constexpr ALG_ID CALG_SHA1 = 0x8004;
inline constexpr ALG_ID CALG_RC2 = 0x6602;
inline constexpr ALG_ID CALG_RSA_KEYX = 0xA400;
inline constexpr ALG_ID AT_KEYEXCHANGE = 1;
inline constexpr ALG_ID AT_SIGNATURE = 2;

inline constexpr DWORD SIMPLEBLOB = 0x1;
inline constexpr BYTE CUR_BLOB_VERSION = 2;
inline constexpr DWORD PP_KEYSET_SEC_DESCR = 8;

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
inline constexpr DWORD NTE_BAD_KEY_STATE = 0x8009000B;
inline constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000C;
inline constexpr DWORD NTE_NO_KEY = 0x8009000D;
inline constexpr DWORD NTE_NO_MEMORY = 0x8009000E;
inline constexpr DWORD NTE_EXISTS = 0x8009000F;
inline constexpr DWORD NTE_PERM = 0x80090010;
inline constexpr DWORD NTE_BAD_PUBLIC_KEY = 0x80090015;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
inline constexpr DWORD NTE_PROV_TYPE_NOT_DEF = 0x80090017;
inline constexpr DWORD NTE_KEYSET_NOT_DEF = 0x80090019;
inline constexpr DWORD NTE_KEYSET_ENTRY_BAD = 0x8009001A;
inline constexpr DWORD NTE_FAIL = 0x80090020;

// The provider is the base, enhanced or strong one (NULL: the strong one); others
// NTE_KEYSET_NOT_DEF. CRYPT_VERIFYCONTEXT takes no container (else NTE_BAD_KEYSET). Other
// contexts name a key container, of the user or with CRYPT_MACHINE_KEYSET of the machine
// (key_container.h); there is no default container (NULL or "": NTE_BAD_KEYSET). Opening a
// missing one is NTE_BAD_KEYSET, CRYPT_NEWKEYSET of an existing one NTE_EXISTS, a damaged
// one NTE_KEYSET_ENTRY_BAD, an unsafe folder NTE_PERM. CRYPT_DELETEKEYSET deletes it and
// sets *prov to 0.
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

// AT_KEYEXCHANGE (or CALG_RSA_KEYX): the container's RSA pair, made and stored in it
// (NTE_BAD_KEYSET on a verify-only context); the length in bits from the upper 16 bits of
// flags, kDefaultExchangeKeyBits by default (512 to 4096, a multiple of 64). A container's
// pair is never replaced: when it has one (another context made it meanwhile), that one is
// the answer, so what it wrapped stays readable. CALG_RC2: a
// random key whose length in bits comes from the upper 16 bits of flags, 128 by default (40
// to 128, a multiple of 8), with as many effective bits; CRYPT_EXPORTABLE lets it be exported.
inline constexpr DWORD kDefaultExchangeKeyBits = 2048;
BOOL CryptGenKey(HCRYPTPROV prov, ALG_ID algid, DWORD flags, HCRYPTKEY* key);
// AT_KEYEXCHANGE only; NTE_NO_KEY when the container has none.
BOOL CryptGetUserKey(HCRYPTPROV prov, DWORD keySpec, HCRYPTKEY* userKey);
// SIMPLEBLOB of an exportable RC2 key wrapped (PKCS#1 v1.5) with an RSA key: {0x01, 0x02,
// 0, CALG_RC2}, CALG_RSA_KEYX, then the RSA output least significant byte first. NULL data
// asks the size; a short buffer is ERROR_MORE_DATA with the size; NTE_BAD_KEY_STATE for a
// key made without CRYPT_EXPORTABLE.
BOOL CryptExportKey(HCRYPTKEY key, HCRYPTKEY expKey, DWORD blobType, DWORD flags, BYTE* data, DWORD* dataLen);
// A SIMPLEBLOB unwrapped with the context's exchange key (pubKey 0): NTE_BAD_TYPE,
// NTE_BAD_ALGID, NTE_BAD_DATA or NTE_NO_KEY for a blob it cannot take. The key is not
// exportable unless flags has CRYPT_EXPORTABLE.
BOOL CryptImportKey(HCRYPTPROV prov, const BYTE* data, DWORD dataLen, HCRYPTKEY pubKey, DWORD flags, HCRYPTKEY* key);
// PP_KEYSET_SEC_DESCR only: the container file stays readable by its owner alone, which is
// every account the package runs as here.
BOOL CryptSetProvParam(HCRYPTPROV prov, DWORD param, const BYTE* data, DWORD flags);
