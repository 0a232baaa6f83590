// Enciphering and deciphering the provider database through CryptoAPI, and its file I/O.
#include "dialup/provider_cipher.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/trace.h"
#include "dialup/provider_key.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/crypto.h"
#include "platform/file/path_map.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

void Trace(CipherTraceFunc trace, const char* format, ...) {
  if (trace == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string line = zel::text::VFormatA(format, args);
  va_end(args);
  if (line.size() > kCipherTraceChars) line.resize(kCipherTraceChars);
  trace(line.c_str());
}

std::string HostPath(LPCWSTR fileName) {
  std::string host;
  if (fileName == nullptr ||
      zel::file::ToHostPath(std::u16string_view(fileName, zel::text::WideLength(fileName)), &host) != ERROR_SUCCESS)
    return {};
  return host;
}

File OpenHost(const std::string& host, const char* mode) {
  return File(host.empty() ? nullptr : std::fopen(host.c_str(), mode), &std::fclose);
}

// The whole file in a buffer of its size + 2 with two NULs after the data (free()).
DWORD ReadCipherFile(LPCWSTR fileName, BYTE** data, DWORD* length, CipherTraceFunc trace) {
  *data = nullptr;
  *length = 0;
  DWORD error = ERROR_SUCCESS;
  int line = 0;
  File file = OpenHost(HostPath(fileName), "rb");
  long size = -1;
  if (!file) {
    error = ERROR_OPEN_FAILED, line = 1;
  } else if (std::fseek(file.get(), 0, SEEK_END) != 0 || (size = std::ftell(file.get())) <= 0) {
    error = ERROR_SEEK, line = 2;
  } else if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    error = ERROR_SEEK, line = 3;
  } else if (static_cast<unsigned long>(size) > kMaxCipherFileBytes) {
    error = ERROR_NOT_ENOUGH_MEMORY, line = 4;
  } else if ((*data = static_cast<BYTE*>(std::malloc(static_cast<size_t>(size) + 2))) == nullptr) {
    error = ERROR_NOT_ENOUGH_MEMORY, line = 5;
  } else if (std::fread(*data, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
    std::free(*data);
    *data = nullptr;
    error = ERROR_READ_FAULT, line = 6;
  } else {
    (*data)[size] = 0;
    (*data)[size + 1] = 0;
    *length = static_cast<DWORD>(size);
  }
  if (error != ERROR_SUCCESS) Trace(trace, "***** ReadFile failed on line % d. error=%d", line, error);
  return error;
}

// Writes the bytes beside host and renames them over it; false when nothing could be made.
enum class WriteResult { Ok, CannotCreate, ShortWrite };
WriteResult WriteReplacing(const std::string& host, const void* data, size_t size) {
  if (host.empty()) return WriteResult::CannotCreate;
  const std::string partial = host + ".partial";
  File file = OpenHost(partial, "wb");
  if (!file) return WriteResult::CannotCreate;
  const bool whole = std::fwrite(data, 1, size, file.get()) == size;
  const bool closed = std::fclose(file.release()) == 0;
  if (!whole || !closed || std::rename(partial.c_str(), host.c_str()) != 0) {
    std::remove(partial.c_str());
    return WriteResult::ShortWrite;
  }
  return WriteResult::Ok;
}

// One context, hash and key for one final-block operation, released in every case.
DWORD RunCipher(bool encrypt, const BYTE* key, DWORD keyLen, BYTE* data, DWORD* dataLen, DWORD bufSize,
                CipherTraceFunc trace) {
  HCRYPTPROV prov = 0;
  HCRYPTHASH hash = 0;
  HCRYPTKEY derived = 0;
  DWORD error = ERROR_SUCCESS;
  int line = 0;
  if (!CryptAcquireContextA(&prov, nullptr, MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    line = 1;
  } else if (!CryptCreateHash(prov, CALG_SHA1, 0, 0, &hash)) {
    line = 2;
  } else if (!CryptHashData(hash, key, keyLen, 0)) {
    line = 3;
  } else if (!CryptDeriveKey(prov, CALG_RC2, hash, CRYPT_EXPORTABLE, &derived)) {
    line = 4;
  } else if (encrypt ? !CryptEncrypt(derived, 0, TRUE, 0, data, dataLen, bufSize)
                     : !CryptDecrypt(derived, 0, TRUE, 0, data, dataLen)) {
    line = 5;
  }
  if (line != 0) {
    error = GetLastError();
    Trace(trace,
          encrypt ? "***** EncryptData failed on line % d. error=%d" : "***** DecryptData failed on line % d. error=%d",
          line, error);
  }
  if (derived != 0) CryptDestroyKey(derived);
  if (hash != 0) CryptDestroyHash(hash);
  if (prov != 0) CryptReleaseContext(prov, 0);
  return error;
}

}  // namespace

void TraceFunc(LPCSTR line) { ZelTrace("%s", line); }

DWORD DecryptData(const BYTE* key, DWORD keyLen, BYTE* data, DWORD* dataLen, CipherTraceFunc trace) {
  if (key == nullptr || data == nullptr || dataLen == nullptr) return ERROR_INVALID_PARAMETER;
  return RunCipher(false, key, keyLen, data, dataLen, *dataLen, trace);
}

DWORD EncryptData(const BYTE* key, DWORD keyLen, BYTE* data, DWORD* dataLen, DWORD bufSize, CipherTraceFunc trace) {
  if (key == nullptr || data == nullptr || dataLen == nullptr) return ERROR_INVALID_PARAMETER;
  return RunCipher(true, key, keyLen, data, dataLen, bufSize, trace);
}

DWORD ReadAndDecryptFile(LPCWSTR fileName, char** plainText, CipherTraceFunc trace, DWORD* plainLength) {
  if (plainText == nullptr) return ERROR_INVALID_PARAMETER;
  *plainText = nullptr;
  BYTE* data = nullptr;
  DWORD length = 0;
  if (const DWORD error = ReadCipherFile(fileName, &data, &length, trace); error != ERROR_SUCCESS) return error;
  const std::string key = ProviderKeyRoot();  // hashed with its NUL
  if (const DWORD error = DecryptData(reinterpret_cast<const BYTE*>(key.c_str()), static_cast<DWORD>(key.size() + 1),
                                      data, &length, trace);
      error != ERROR_SUCCESS) {
    std::free(data);
    return error;
  }
  data[length] = 0;
  *plainText = reinterpret_cast<char*>(data);
  if (plainLength != nullptr) *plainLength = length;
  return ERROR_SUCCESS;
}

DWORD EncryptFileW(LPCWSTR inFile, LPCWSTR outFile, CipherTraceFunc trace) {
  BYTE* data = nullptr;
  DWORD length = 0;
  if (const DWORD error = ReadCipherFile(inFile, &data, &length, trace); error != ERROR_SUCCESS) return error;
  DWORD error = ERROR_SUCCESS;
  int line = 0;
  const DWORD bufSize = length + kCipherGrowBytes;
  BYTE* grown = static_cast<BYTE*>(std::realloc(data, bufSize));
  if (grown == nullptr) {
    error = ERROR_NOT_ENOUGH_MEMORY, line = 1;
  } else {
    data = grown;
    const std::string key = ProviderKeyRoot();  // hashed with its NUL
    error = EncryptData(reinterpret_cast<const BYTE*>(key.c_str()), static_cast<DWORD>(key.size() + 1), data, &length,
                        bufSize, trace);
    if (error != ERROR_SUCCESS) {
      line = 2;
    } else if (const WriteResult written = WriteReplacing(HostPath(outFile), data, length);
               written != WriteResult::Ok) {
      error = written == WriteResult::CannotCreate ? ERROR_CANNOT_MAKE : ERROR_WRITE_FAULT;
      line = written == WriteResult::CannotCreate ? 3 : 4;
    }
  }
  std::free(data);
  if (error != ERROR_SUCCESS) Trace(trace, "***** EncryptFile failed on line % d. error=%d", line, error);
  return error;
}

DWORD DecryptFileW(LPCWSTR inFile, LPCWSTR outFile, CipherTraceFunc trace) {
  char* plain = nullptr;
  if (const DWORD error = ReadAndDecryptFile(inFile, &plain, trace); error != ERROR_SUCCESS) return error;
  const WriteResult written = WriteReplacing(HostPath(outFile), plain, std::strlen(plain));
  std::free(plain);
  if (written == WriteResult::CannotCreate) {
    std::fputs("DecryptFile: can not create output file\n", stderr);
    return ERROR_OPEN_FAILED;
  }
  if (written == WriteResult::ShortWrite) {
    std::fputs("DecryptFile: can not write output file\n", stderr);
    return ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}
