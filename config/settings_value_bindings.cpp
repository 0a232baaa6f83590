// GetAll, PutAll, comparison and copy over a list of value bindings.
#include "config/settings_value_bindings.h"

#include <algorithm>
#include <cstring>

#include "config/settings_values.h"
#include "platform/base/win_error.h"

namespace zel::config {

// Carries out reading, writing, comparison and copying of settings by walking lists that tie a
// registry value name to a field's address, width and kind. The kind selects the typed reader or
// writer, and the flags exclude single entries from writing, comparison or copying. Entries hold
// raw pointers into the settings object, so a list is usable only while that object lives at the
// same address. Comparison and copy pair two lists by position, not by name.
CfgValue DwordValue(LPCWSTR szName, const DWORD& dwField, BYTE fFlags) {
  return FieldValue(szName, CfgValueKind::Dword, &dwField, sizeof(DWORD), sizeof(DWORD), fFlags);
}

// Capping cbRead at cbField keeps a too large read limit from letting a reader write past the
// field.
CfgValue FieldValue(LPCWSTR szName, CfgValueKind kind, const void* pField, DWORD cbField, DWORD cbRead, BYTE fFlags) {
  return CfgValue{szName, kind, static_cast<BYTE*>(const_cast<void*>(pField)), cbField, std::min(cbRead, cbField),
                  fFlags};
}

DWORD GetCfgValues(HKEY hKey, std::span<const CfgValue> values) {
  CfgResult result;
  for (const CfgValue& v : values) {
    switch (v.kind) {
      case CfgValueKind::Dword:
        result += GetDwordValue(hKey, v.szName, *reinterpret_cast<DWORD*>(v.pbField));
        break;
      case CfgValueKind::WideString:
        result += GetWideTextValue(hKey, v.szName, reinterpret_cast<WCHAR*>(v.pbField), v.cbRead / sizeof(WCHAR));
        break;
      case CfgValueKind::Binary:
        result += GetFixedBinaryValue(hKey, v.szName, v.pbField, v.cbField);
        break;
      case CfgValueKind::ByteTextBinary:
        result += GetByteTextValue(hKey, v.szName, reinterpret_cast<char*>(v.pbField), v.cbRead);
        break;
      case CfgValueKind::ByteTextString:
        result += GetByteTextStringValue(hKey, v.szName, reinterpret_cast<char*>(v.pbField), v.cbRead);
        break;
    }
  }
  return result.code();
}

DWORD PutCfgValues(HKEY hKey, std::span<const CfgValue> values) {
  CfgResult result;
  for (const CfgValue& v : values) {
    if (v.Has(kCfgReadOnly)) continue;
    switch (v.kind) {
      case CfgValueKind::Dword:
        result += PutDwordValue(hKey, v.szName, *reinterpret_cast<const DWORD*>(v.pbField));
        break;
      case CfgValueKind::WideString:
        result += PutWideStringValue(hKey, v.szName, reinterpret_cast<const WCHAR*>(v.pbField),
                                     v.cbField / sizeof(WCHAR));
        break;
      case CfgValueKind::Binary:
        result += PutBinaryValue(hKey, v.szName, v.pbField, v.cbField);
        break;
      case CfgValueKind::ByteTextBinary:
        result += PutByteTextBinaryValue(hKey, v.szName, reinterpret_cast<const char*>(v.pbField), v.cbField);
        break;
      case CfgValueKind::ByteTextString:
        result += PutByteTextStringValue(hKey, v.szName, reinterpret_cast<const char*>(v.pbField), v.cbField);
        break;
    }
  }
  return result.code();
}

namespace {

bool FieldEqual(const CfgValue& a, const CfgValue& b) {
  // Wide texts may differ behind their NUL and still be equal. The other kinds compare the full
  // width, so leftover bytes after a byte text's NUL would count as a difference.
  if (a.kind != CfgValueKind::WideString) return std::memcmp(a.pbField, b.pbField, a.cbField) == 0;
  const auto* textA = reinterpret_cast<const WCHAR*>(a.pbField);
  const auto* textB = reinterpret_cast<const WCHAR*>(b.pbField);
  const size_t chars = a.cbField / sizeof(WCHAR);
  const size_t length = FieldLength(textA, chars);
  return length == FieldLength(textB, chars) && std::memcmp(textA, textB, length * sizeof(WCHAR)) == 0;
}

// Lists of one class line up entry for entry; anything else never compares equal.
bool SameShape(const CfgValue& a, const CfgValue& b) { return a.kind == b.kind && a.cbField == b.cbField; }

}  // namespace

bool CfgValuesEqual(std::span<const CfgValue> a, std::span<const CfgValue> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Checked before the flag, so even an entry left out of comparison must match in kind and
    // width.
    if (!SameShape(a[i], b[i])) return false;
    if (a[i].Has(kCfgNotCompared)) continue;
    if (!FieldEqual(a[i], b[i])) return false;
  }
  return true;
}

void CopyCfgValues(std::span<const CfgValue> target, std::span<const CfgValue> source) {
  if (target.size() != source.size()) return;
  for (size_t i = 0; i < target.size(); ++i) {
    if (!SameShape(target[i], source[i]) || source[i].Has(kCfgNotCopied)) continue;
    // Copying an object onto itself gives identical pointers, and memcpy must not be given
    // overlapping ranges.
    if (target[i].pbField != source[i].pbField) std::memcpy(target[i].pbField, source[i].pbField, target[i].cbField);
  }
}

DWORD GetByteTextStringValue(HKEY hKey, LPCWSTR szName, char* pszField, size_t cbField) {
  if (cbField == 0) return ERROR_SUCCESS;
  std::vector<BYTE> data(cbField);
  DWORD type = REG_NONE;
  DWORD cb = static_cast<DWORD>(cbField);
  const LONG rc = RegQueryValueExW(hKey, szName, nullptr, &type, data.data(), &cb);
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_MORE_DATA) return ERROR_SUCCESS;  // left alone
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  if (type != REG_SZ || cb > cbField) return ERROR_SUCCESS;
  const size_t length = static_cast<size_t>(std::find(data.begin(), data.begin() + cb, BYTE{0}) - data.begin());
  if (length >= cbField) return ERROR_SUCCESS;  // no room for the NUL
  std::memset(pszField, 0, cbField);
  std::memcpy(pszField, data.data(), length);
  return ERROR_SUCCESS;
}

DWORD PutByteTextStringValue(HKEY hKey, LPCWSTR szName, const char* pszField, size_t cbField) {
  const size_t length = std::min(FieldLength(pszField, cbField), cbField == 0 ? 0 : cbField - 1);
  std::vector<BYTE> text(pszField, pszField + length);
  text.push_back(0);
  return static_cast<DWORD>(RegSetValueExW(hKey, szName, 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())));
}

}  // namespace zel::config
