// The provider database's file cipher: RC2 through CryptoAPI, with a key derived from the
// SHA-1 of the pass phrase and its NUL. The whole file is one ciphertext, no header.
#pragma once

#include "platform/base/win_error.h"
#include "platform/base/win_types.h"

inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_CANNOT_MAKE = 82;
inline constexpr DWORD ERROR_OPEN_FAILED = 110;
inline constexpr DWORD ERROR_SEEK = 132;

// Larger files are refused with ERROR_NOT_ENOUGH_MEMORY before anything is allocated.
inline constexpr DWORD kMaxCipherFileBytes = 16 * 1024 * 1024;
// Room EncryptFileW adds for the padding (at most 8 bytes are used).
inline constexpr DWORD kCipherGrowBytes = 128;
// A trace line handed to the trace function: at most this many characters and a NUL.
inline constexpr size_t kCipherTraceChars = 1023;

// Receives each failure line, already formatted; NULL writes nothing.
using CipherTraceFunc = void (*)(LPCSTR line);

// Writes the line to the system trace.
void TraceFunc(LPCSTR line);

// Deciphers (or enciphers) data in place as one final block; *dataLen becomes the new length.
// Win32 codes: NTE_BAD_DATA for bad data or padding, ERROR_MORE_DATA (with *dataLen the size
// needed) when bufSize cannot hold the ciphertext.
DWORD DecryptData(const BYTE* key, DWORD keyLen, BYTE* data, DWORD* dataLen, CipherTraceFunc trace);
DWORD EncryptData(const BYTE* key, DWORD keyLen, BYTE* data, DWORD* dataLen, DWORD bufSize, CipherTraceFunc trace);

// Reads and deciphers the file with the configured phrase (provider_key.h). On success
// *plainText is the text followed by a NUL (free it with free()) and *plainLength, when
// given, its length. Codes: ERROR_OPEN_FAILED, ERROR_SEEK (also for an empty file),
// ERROR_NOT_ENOUGH_MEMORY (also above kMaxCipherFileBytes), ERROR_READ_FAULT, the cipher's.
DWORD ReadAndDecryptFile(LPCWSTR fileName, char** plainText, CipherTraceFunc trace, DWORD* plainLength = nullptr);

// File to file. The output is written beside its name and renamed over it when whole, so a
// failure leaves an existing output as it was. ERROR_CANNOT_MAKE (enciphering) or
// ERROR_OPEN_FAILED (deciphering) when it cannot be created, ERROR_WRITE_FAULT on a short
// write. DecryptFileW writes the plain text up to its first NUL.
DWORD EncryptFileW(LPCWSTR inFile, LPCWSTR outFile, CipherTraceFunc trace);
DWORD DecryptFileW(LPCWSTR inFile, LPCWSTR outFile, CipherTraceFunc trace);
