// BtRegSetEncryptedValue and BtRegQueryEncryptedValue: the value record, its encryption under
// the key set the key handle chooses, and the checks on the way back.
#include "config/encrypted_value.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"

namespace {

constexpr size_t kRecordFixedBytes = 12;  // type, name length, data length

BOOL UsesUserKeySet(HKEY hKey) { return hKey == HKEY_CURRENT_USER ? TRUE : FALSE; }

DWORD GetDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void PutDword(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }

// The name as the record keeps it, without its NUL; false when it does not fit the record.
bool AnsiName(LPCWSTR lpValueName, std::string* out) {
  *out = lpValueName != nullptr ? zel::text::WideToAnsi(lpValueName) : std::string();
  return out->size() + 1 <= kBtEncryptedNameBytes;
}

}  // namespace

bool ParseValueRecord(const BYTE* pRecord, size_t size, const char* szAnsiName, ValueRecordData* pOut) {
  const size_t nameBytes = std::strlen(szAnsiName) + 1;
  if (pRecord == nullptr || size < 8) return false;
  if (GetDword(pRecord + 4) != nameBytes || size < kRecordFixedBytes + nameBytes) return false;
  if (std::memcmp(pRecord + 8, szAnsiName, nameBytes) != 0) return false;
  const DWORD dwDataLength = GetDword(pRecord + 8 + nameBytes);
  if (dwDataLength != size - kRecordFixedBytes - nameBytes) return false;
  *pOut = {GetDword(pRecord), pRecord + kRecordFixedBytes + nameBytes, dwDataLength};
  return true;
}

DWORD BtRegSetEncryptedValue(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                             DWORD cbData) {
  std::string name;
  if (!AnsiName(lpValueName, &name) || (lpData == nullptr && cbData != 0)) return ERROR_INVALID_PARAMETER;
  const size_t nameBytes = name.size() + 1;
  const size_t recordBytes = kRecordFixedBytes + nameBytes + cbData;
  if (recordBytes < cbData || recordBytes > 0xFFFFFFF0u) return ERROR_OUTOFMEMORY;
  std::vector<BYTE> blob;
  {
    zel::config::WipedBytes record;
    try {
      record = zel::config::WipedBytes(recordBytes);
    } catch (const std::bad_alloc&) {
      return ERROR_OUTOFMEMORY;
    }
    BYTE* p = record.data();
    PutDword(p, dwType);
    PutDword(p + 4, static_cast<DWORD>(nameBytes));
    std::memcpy(p + 8, name.c_str(), nameBytes);
    PutDword(p + 8 + nameBytes, cbData);
    if (cbData != 0) std::memcpy(p + kRecordFixedBytes + nameBytes, lpData, cbData);
    if (!encryptKeyValue(UsesUserKeySet(hKey), record.data(), static_cast<DWORD>(record.size()), &blob))
      return ERROR_ENCRYPTION_FAILED;
  }
  return RegSetValueExW(hKey, lpValueName, 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
}

DWORD BtRegQueryEncryptedValue(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                               LPDWORD lpcbData) {
  if (lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::string name;
  if (!AnsiName(lpValueName, &name)) return ERROR_DECRYPTION_FAILED;  // no record can carry it
  DWORD dwStoredType = 0;
  DWORD dwSize = 0;
  if (const DWORD e = RegQueryValueExW(hKey, lpValueName, nullptr, &dwStoredType, nullptr, &dwSize); e != ERROR_SUCCESS)
    return e;
  std::vector<BYTE> blob;
  try {
    blob.resize(dwSize);
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
  DWORD dwRead = dwSize;
  const DWORD e = RegQueryValueExW(hKey, lpValueName, nullptr, &dwStoredType, blob.data(), &dwRead);
  if (e == ERROR_MORE_DATA) return ERROR_DECRYPTION_FAILED;  // changed under us: not the value sized
  if (e != ERROR_SUCCESS) return e;
  if (dwStoredType != REG_BINARY) return ERROR_DECRYPTION_FAILED;
  zel::config::WipedBytes plain;
  if (!decryptKeyValue(UsesUserKeySet(hKey), blob.data(), dwRead, &plain)) return ERROR_DECRYPTION_FAILED;
  ValueRecordData record{};
  if (!ParseValueRecord(plain.data(), plain.size(), name.c_str(), &record)) return ERROR_DECRYPTION_FAILED;
  if (record.dwDataLength > *lpcbData) return ERROR_MORE_DATA;
  if (lpType != nullptr) *lpType = record.dwType;
  if (lpData != nullptr && record.dwDataLength != 0) std::memcpy(lpData, record.pData, record.dwDataLength);
  *lpcbData = record.dwDataLength;
  return ERROR_SUCCESS;
}
