// Typed transfers between an open key and the fixed-width fields of a settings class.
// Registry data is untrusted: a reader leaves its field untouched unless the value exists with
// an accepted type and its data fit the field. Each returns a Win32 code: a writer the write's,
// a reader ERROR_SUCCESS for a value it leaves alone (missing, of another type or size) and
// the registry's code when the registry itself failed.
#pragma once

#include <cstring>

#include "config/settings_result.h"
#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

namespace zel::config {


// REG_DWORD of exactly 4 bytes.
DWORD GetDwordValue(HKEY hKey, LPCWSTR szName, DWORD& dwField);
// As GetDwordValue, then any non-zero number becomes 1.
DWORD GetFlagValue(HKEY hKey, LPCWSTR szName, DWORD& dwField);
// REG_BINARY of exactly cbField bytes.
DWORD GetFixedBinaryValue(HKEY hKey, LPCWSTR szName, void* pField, DWORD cbField);
// Wide text (REG_SZ, REG_EXPAND_SZ or REG_BINARY) of at most cchField characters including
// its NUL; an even byte count is required and a missing NUL is supplied when it fits.
DWORD GetWideTextValue(HKEY hKey, LPCWSTR szName, WCHAR* pszField, size_t cchField);
// Byte text (ANSI or UTF-8) stored as REG_BINARY, at most cbField bytes including its NUL;
// a missing NUL is supplied when it fits.
DWORD GetByteTextValue(HKEY hKey, LPCWSTR szName, char* pszField, size_t cbField);

DWORD PutDwordValue(HKEY hKey, LPCWSTR szName, DWORD dwValue);
DWORD PutBinaryValue(HKEY hKey, LPCWSTR szName, const void* pData, DWORD cbData);
// REG_SZ of the text's length plus its NUL, in bytes (the length bounded by the field).
DWORD PutWideStringValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField);
// REG_BINARY holding the wide text and its NUL.
DWORD PutWideTextBinaryValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField);
// REG_BINARY holding the byte text and its NUL.
DWORD PutByteTextBinaryValue(HKEY hKey, LPCWSTR szName, const char* pszField, size_t cbField);

// Array forms: the field's own width is the bound, so a caller cannot pass a wrong size.
template <size_t N>
DWORD GetWideText(HKEY hKey, LPCWSTR szName, WCHAR (&field)[N]) {
  return GetWideTextValue(hKey, szName, field, N);
}
template <size_t N>
DWORD GetByteText(HKEY hKey, LPCWSTR szName, char (&field)[N]) {
  return GetByteTextValue(hKey, szName, field, N);
}
template <class T>
DWORD GetFixedBinary(HKEY hKey, LPCWSTR szName, T& field) {
  return GetFixedBinaryValue(hKey, szName, &field, sizeof(field));
}
template <size_t N>
DWORD PutWideString(HKEY hKey, LPCWSTR szName, const WCHAR (&field)[N]) {
  return PutWideStringValue(hKey, szName, field, N);
}
template <size_t N>
DWORD PutWideTextBinary(HKEY hKey, LPCWSTR szName, const WCHAR (&field)[N]) {
  return PutWideTextBinaryValue(hKey, szName, field, N);
}
template <size_t N>
DWORD PutByteTextBinary(HKEY hKey, LPCWSTR szName, const char (&field)[N]) {
  return PutByteTextBinaryValue(hKey, szName, field, N);
}
template <class T>
DWORD PutFixedBinary(HKEY hKey, LPCWSTR szName, const T& field) {
  return PutBinaryValue(hKey, szName, &field, sizeof(field));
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
