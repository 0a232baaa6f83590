// Registry values stored encrypted: the value's type, ANSI name and data are packed into a
// record, the record is encrypted with a fresh RC2 session key, and the session key is kept
// beside it wrapped with the exchange key of the package's key container, as REG_BINARY.
// The user key set serves the HKEY_CURRENT_USER handle itself; every other key the machine's.
#pragma once

#include <vector>

#include "config/wiped_bytes.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR kBtKeyContainerName[] = u"Veltrix Bluetooth Key Container Name";
// Names longer than this (in ANSI bytes, with the NUL) cannot be stored.
inline constexpr DWORD kBtEncryptedNameBytes = 260;

// The registry write's result; ERROR_INVALID_PARAMETER for a name that is too long or data
// missing; ERROR_OUTOFMEMORY; ERROR_ENCRYPTION_FAILED when the key set cannot be had or
// encryption fails. Writing creates the key set when it is missing, never otherwise.
DWORD BtRegSetEncryptedValue(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                             DWORD cbData);
// 0 with type, data and length filled (each where the caller gave room); the registry's
// error when the value cannot be read; ERROR_DECRYPTION_FAILED when it is not a valid
// encrypted record for this name (or the key set is missing: a read never creates it);
// ERROR_MORE_DATA when the data exceed *lpcbData, which is then left as it was.
DWORD BtRegQueryEncryptedValue(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                               LPDWORD lpcbData);

// The blob of a plain record under the user's (fUser) or the machine's key set; false on
// any failure, each traced.
bool encryptKeyValue(BOOL fUser, const BYTE* pPlain, DWORD dwPlainLength, std::vector<BYTE>* pBlob);
// The plain record of a blob; false when the key set cannot be opened or the blob is not one.
bool decryptKeyValue(BOOL fUser, const BYTE* pBlob, DWORD dwBlobLength, zel::config::WipedBytes* pPlain);

// The parts of a blob whose sizes agree with each other and with its length; false otherwise.
struct EncryptedBlobParts {
  const BYTE* pKeyBlob;
  DWORD dwKeyBlobSize;
  const BYTE* pCipher;
  DWORD dwCipherSize;
};
bool ParseEncryptedBlob(const BYTE* pBlob, DWORD dwLength, EncryptedBlobParts* pParts);
// The data of a plain record stored under szAnsiName (without its NUL); false when the record
// is short, names another value or its data length disagrees with its size.
struct ValueRecordData {
  DWORD dwType;
  const BYTE* pData;
  DWORD dwDataLength;
};
bool ParseValueRecord(const BYTE* pRecord, size_t size, const char* szAnsiName, ValueRecordData* pOut);

// The container routines: 0 or the last error.
DWORD BtInitializeMachineKeyContainer();
DWORD BtInitializeUserKeyContainer();
bool BtDeleteMachineKeyContainer();
bool BtDeleteUserKeyContainers();
bool BtIsMachineKeyContainerExist();
bool BtIsUserKeyContainerExist();
