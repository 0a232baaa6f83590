// Bindings of a settings class's registry values to its fields: GetAll, PutAll and the level
// groups of a class become one loop over one list instead of a hand-written line per value.
#pragma once

#include <span>
#include <vector>

#include "config/settings_result.h"
#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

namespace zel::config {

// How a value is stored.
enum class CfgValueKind : BYTE {
  Dword,           // REG_DWORD of 4 bytes
  WideString,      // REG_SZ: the wide text and its NUL
  Binary,          // REG_BINARY of the field's full width
  ByteTextBinary,  // REG_BINARY: the byte text (ANSI or UTF-8) and one NUL
  ByteTextString,  // typed REG_SZ, yet holding the byte text and one NUL (not wide text)
};

// What a value takes part in beyond GetAll.
enum CfgValueFlag : BYTE {
  kCfgReadOnly = 0x01,     // never written by PutAll
  kCfgNotCompared = 0x02,  // left out of IsEqualCfg
  kCfgNotCopied = 0x04,    // left out of CopyCfg
  kCfgSecret = 0x08,       // never shown or traced
  kCfgNotInGroup = kCfgNotCompared | kCfgNotCopied,
};

struct CfgValue {
  LPCWSTR szName;
  CfgValueKind kind;
  BYTE* pbField;
  DWORD cbField;  // the field's width in bytes
  DWORD cbRead;   // GetAll reads at most this many bytes (a few values use a smaller buffer)
  BYTE fFlags;

  bool Has(BYTE flag) const { return (fFlags & flag) != 0; }
};

using CfgValueList = std::vector<CfgValue>;

// The binders take the fields of a const object too, so that one list serves reading and
// writing alike; only GetCfgValues and the target of CopyCfgValues write through a list.
CfgValue DwordValue(LPCWSTR szName, const DWORD& dwField, BYTE fFlags = 0);
CfgValue FieldValue(LPCWSTR szName, CfgValueKind kind, const void* pField, DWORD cbField, DWORD cbRead, BYTE fFlags);

template <size_t N>
CfgValue WideStringValue(LPCWSTR szName, const WCHAR (&field)[N], BYTE fFlags = 0, DWORD cbRead = N * sizeof(WCHAR)) {
  return FieldValue(szName, CfgValueKind::WideString, field, N * sizeof(WCHAR), cbRead, fFlags);
}
template <class T>
CfgValue BinaryValue(LPCWSTR szName, const T& field, BYTE fFlags = 0) {
  return FieldValue(szName, CfgValueKind::Binary, &field, sizeof(field), sizeof(field), fFlags);
}
template <size_t N>
CfgValue ByteTextBinaryValue(LPCWSTR szName, const char (&field)[N], BYTE fFlags = 0) {
  return FieldValue(szName, CfgValueKind::ByteTextBinary, field, N, N, fFlags);
}
template <size_t N>
CfgValue ByteTextStringValue(LPCWSTR szName, const char (&field)[N], BYTE fFlags = 0) {
  return FieldValue(szName, CfgValueKind::ByteTextString, field, N, N, fFlags);
}

// Reads every value into its field; a value that is missing, of another type or size, or
// too large for its field leaves the field as it was. The first registry failure, else 0.
DWORD GetCfgValues(HKEY hKey, std::span<const CfgValue> values);
// Writes every value that is not read-only, in list order; the first failing write's code.
DWORD PutCfgValues(HKEY hKey, std::span<const CfgValue> values);
// The lists of two objects of one class, pairwise: numbers and binary fields by value, wide
// texts exactly up to their NUL, byte texts over their full width.
bool CfgValuesEqual(std::span<const CfgValue> a, std::span<const CfgValue> b);
// Copies each field of source that is not kCfgNotCopied into the same field of target.
void CopyCfgValues(std::span<const CfgValue> target, std::span<const CfgValue> source);

// Typed REG_SZ holding a byte text and its NUL, at most cbField bytes; a missing NUL is
// supplied when it fits.
DWORD GetByteTextStringValue(HKEY hKey, LPCWSTR szName, char* pszField, size_t cbField);
// Typed REG_SZ, holding the byte text and one NUL.
DWORD PutByteTextStringValue(HKEY hKey, LPCWSTR szName, const char* pszField, size_t cbField);

}  // namespace zel::config
