// Typed transfers between an open key and the fixed-width fields of a settings class.
// Registry data is untrusted: a reader leaves its field untouched unless the value exists with
// an accepted type and its data fit the field; single failures are not reported (GetAll/PutAll).
#pragma once

#include <cstring>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

namespace zel::config {

// REG_DWORD of exactly 4 bytes.
void GetDwordValue(HKEY hKey, LPCWSTR szName, DWORD& dwField);
// As GetDwordValue, then any non-zero number becomes 1.
void GetFlagValue(HKEY hKey, LPCWSTR szName, DWORD& dwField);
// REG_BINARY of exactly cbField bytes.
void GetFixedBinaryValue(HKEY hKey, LPCWSTR szName, void* pField, DWORD cbField);
// Wide text (REG_SZ, REG_EXPAND_SZ or REG_BINARY) of at most cchField characters including
// its NUL; an even byte count is required and a missing NUL is supplied when it fits.
void GetWideTextValue(HKEY hKey, LPCWSTR szName, WCHAR* pszField, size_t cchField);
// Byte text (ANSI or UTF-8) stored as REG_BINARY, at most cbField bytes including its NUL;
// a missing NUL is supplied when it fits.
void GetByteTextValue(HKEY hKey, LPCWSTR szName, char* pszField, size_t cbField);

void PutDwordValue(HKEY hKey, LPCWSTR szName, DWORD dwValue);
void PutBinaryValue(HKEY hKey, LPCWSTR szName, const void* pData, DWORD cbData);
// REG_SZ of the text's length plus its NUL, in bytes (the length bounded by the field).
void PutWideStringValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField);
// REG_BINARY holding the wide text and its NUL.
void PutWideTextBinaryValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField);
// REG_BINARY holding the byte text and its NUL.
void PutByteTextBinaryValue(HKEY hKey, LPCWSTR szName, const char* pszField, size_t cbField);

// Array forms: the field's own width is the bound, so a caller cannot pass a wrong size.
template <size_t N>
void GetWideText(HKEY hKey, LPCWSTR szName, WCHAR (&field)[N]) {
  GetWideTextValue(hKey, szName, field, N);
}
template <size_t N>
void GetByteText(HKEY hKey, LPCWSTR szName, char (&field)[N]) {
  GetByteTextValue(hKey, szName, field, N);
}
template <class T>
void GetFixedBinary(HKEY hKey, LPCWSTR szName, T& field) {
  GetFixedBinaryValue(hKey, szName, &field, sizeof(field));
}
template <size_t N>
void PutWideString(HKEY hKey, LPCWSTR szName, const WCHAR (&field)[N]) {
  PutWideStringValue(hKey, szName, field, N);
}
template <size_t N>
void PutWideTextBinary(HKEY hKey, LPCWSTR szName, const WCHAR (&field)[N]) {
  PutWideTextBinaryValue(hKey, szName, field, N);
}
template <size_t N>
void PutByteTextBinary(HKEY hKey, LPCWSTR szName, const char (&field)[N]) {
  PutByteTextBinaryValue(hKey, szName, field, N);
}
template <class T>
void PutFixedBinary(HKEY hKey, LPCWSTR szName, const T& field) {
  PutBinaryValue(hKey, szName, &field, sizeof(field));
}

// Bounded copies into fixed fields: false when the text does not fit (the field is then
// left holding an empty string, never a cut one).
bool CopyWideField(WCHAR* pszField, size_t cchField, LPCWSTR pszText);
template <size_t N>
bool CopyWideField(WCHAR (&field)[N], LPCWSTR pszText) {
  return CopyWideField(field, N, pszText);
}
// Length of a text in a field that may lack its NUL (at most cchField).
size_t FieldLength(const WCHAR* pszField, size_t cchField);
size_t FieldLength(const char* pszField, size_t cbField);

// Exact, case-sensitive comparison of two texts held in fields of the same width.
template <class C, size_t N>
bool FieldsEqual(const C (&a)[N], const C (&b)[N]) {
  const size_t length = FieldLength(a, N);
  return length == FieldLength(b, N) && std::memcmp(a, b, length * sizeof(C)) == 0;
}

}  // namespace zel::config
