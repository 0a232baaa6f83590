// Checked reads and bounded writes of single registry values for GetAll/PutAll.
#include "config/settings_values.h"

#include <algorithm>
#include <vector>

#include "platform/base/win_error.h"

namespace zel::config {
namespace {

// Queries a value into a scratch buffer of at most cbMax bytes; *found is false when it is
// missing or too large (both left alone, not failures). The caller's field is never written here.
DWORD QueryBounded(HKEY hKey, LPCWSTR szName, DWORD cbMax, DWORD& type, std::vector<BYTE>& data, bool* found) {
  data.assign(cbMax, 0);
  DWORD cb = cbMax;
  type = REG_NONE;
  *found = false;
  const LONG rc = RegQueryValueExW(hKey, szName, nullptr, &type, data.data(), &cb);
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_MORE_DATA) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  if (cb > cbMax) return ERROR_SUCCESS;
  data.resize(cb);
  *found = true;
  return ERROR_SUCCESS;
}

// REG_BINARY counts as text because PutWideTextBinaryValue stores wide text under that type.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY; }

}  // namespace

DWORD GetDwordValue(HKEY hKey, LPCWSTR szName, DWORD& dwField) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool found = false;
  const DWORD rc = QueryBounded(hKey, szName, sizeof(DWORD), type, data, &found);
  if (!found || type != REG_DWORD || data.size() != sizeof(DWORD)) return rc;
  std::memcpy(&dwField, data.data(), sizeof(DWORD));
  return ERROR_SUCCESS;
}

DWORD GetFlagValue(HKEY hKey, LPCWSTR szName, DWORD& dwField) {
  DWORD value = dwField;
  const DWORD rc = GetDwordValue(hKey, szName, value);
  dwField = value != 0 ? 1 : 0;
  return rc;
}

DWORD GetFixedBinaryValue(HKEY hKey, LPCWSTR szName, void* pField, DWORD cbField) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool found = false;
  const DWORD rc = QueryBounded(hKey, szName, cbField, type, data, &found);
  if (!found || type != REG_BINARY || data.size() != cbField) return rc;
  std::memcpy(pField, data.data(), cbField);
  return ERROR_SUCCESS;
}

DWORD GetWideTextValue(HKEY hKey, LPCWSTR szName, WCHAR* pszField, size_t cchField) {
  if (cchField == 0) return ERROR_SUCCESS;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool found = false;
  const DWORD rc = QueryBounded(hKey, szName, static_cast<DWORD>(cchField * sizeof(WCHAR)), type, data, &found);
  if (!found || !IsStringType(type) || data.size() % sizeof(WCHAR) != 0) return rc;
  const size_t units = data.size() / sizeof(WCHAR);
  std::vector<WCHAR> text(units);
  if (units != 0) std::memcpy(text.data(), data.data(), data.size());
  const size_t length = static_cast<size_t>(std::find(text.begin(), text.end(), u'\0') - text.begin());
  if (length >= cchField) return ERROR_SUCCESS;  // no room for the NUL
  std::fill(pszField, pszField + cchField, u'\0');
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), pszField);
  return ERROR_SUCCESS;
}

DWORD GetByteTextValue(HKEY hKey, LPCWSTR szName, char* pszField, size_t cbField) {
  if (cbField == 0) return ERROR_SUCCESS;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool found = false;
  const DWORD rc = QueryBounded(hKey, szName, static_cast<DWORD>(cbField), type, data, &found);
  if (!found || type != REG_BINARY) return rc;
  const size_t length = static_cast<size_t>(std::find(data.begin(), data.end(), BYTE{0}) - data.begin());
  if (length >= cbField) return ERROR_SUCCESS;
  std::fill(pszField, pszField + cbField, '\0');
  if (length != 0) std::memcpy(pszField, data.data(), length);
  return ERROR_SUCCESS;
}

DWORD PutDwordValue(HKEY hKey, LPCWSTR szName, DWORD dwValue) {
  return static_cast<DWORD>(
      RegSetValueExW(hKey, szName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue)));
}

DWORD PutBinaryValue(HKEY hKey, LPCWSTR szName, const void* pData, DWORD cbData) {
  return static_cast<DWORD>(RegSetValueExW(hKey, szName, 0, REG_BINARY, static_cast<const BYTE*>(pData), cbData));
}

namespace {
// The text plus one NUL, its length bounded by the field.
std::vector<WCHAR> TerminatedText(const WCHAR* pszField, size_t cchField) {
  // An unterminated field is cut by one character to make room for the NUL, so what is written is
  // terminated in every case; a width of 0 gives an empty text.
  const size_t length = std::min(FieldLength(pszField, cchField), cchField == 0 ? 0 : cchField - 1);
  std::vector<WCHAR> text(pszField, pszField + length);
  text.push_back(u'\0');
  return text;
}
}  // namespace

DWORD PutWideStringValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField) {
  const std::vector<WCHAR> text = TerminatedText(pszField, cchField);
  return static_cast<DWORD>(RegSetValueExW(hKey, szName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                           static_cast<DWORD>(text.size() * sizeof(WCHAR))));
}

DWORD PutWideTextBinaryValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField) {
  const std::vector<WCHAR> text = TerminatedText(pszField, cchField);
  return PutBinaryValue(hKey, szName, text.data(), static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

DWORD PutByteTextBinaryValue(HKEY hKey, LPCWSTR szName, const char* pszField, size_t cbField) {
  const size_t length = std::min(FieldLength(pszField, cbField), cbField == 0 ? 0 : cbField - 1);
  std::vector<char> text(pszField, pszField + length);
  text.push_back('\0');
  return PutBinaryValue(hKey, szName, text.data(), static_cast<DWORD>(text.size()));
}

bool CopyWideField(WCHAR* pszField, size_t cchField, LPCWSTR pszText) {
  if (cchField == 0) return false;
  // Clearing comes first so that a refused text leaves an empty field. For the same reason pszText
  // must not point into pszField, or it would be erased before it is read.
  std::fill(pszField, pszField + cchField, u'\0');
  if (pszText == nullptr) return true;
  const size_t length = FieldLength(pszText, cchField);
  // Reaching cchField means no NUL was found within the width: for 4 characters "abc" fits and
  // "abcd" does not.
  if (length >= cchField) return false;
  std::copy(pszText, pszText + length, pszField);
  return true;
}

// Returns cchField itself when there is no NUL, which callers use to recognise an unterminated or
// too long text.
size_t FieldLength(const WCHAR* pszField, size_t cchField) {
  return static_cast<size_t>(std::find(pszField, pszField + cchField, u'\0') - pszField);
}

size_t FieldLength(const char* pszField, size_t cbField) {
  return static_cast<size_t>(std::find(pszField, pszField + cbField, '\0') - pszField);
}

}  // namespace zel::config
