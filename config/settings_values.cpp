// Checked reads and bounded writes of single registry values for GetAll/PutAll.
#include "config/settings_values.h"

#include <algorithm>
#include <vector>

#include "platform/base/win_error.h"

namespace zel::config {
namespace {

// Queries a value into a scratch buffer of at most cbMax bytes; false when it is missing,
// too large or unreadable. The caller's field is never written here.
bool QueryBounded(HKEY hKey, LPCWSTR szName, DWORD cbMax, DWORD& type, std::vector<BYTE>& data) {
  // The buffer is exactly as large as the caller accepts, so a longer value makes the query fail
  // instead of being cut.
  data.assign(cbMax, 0);
  DWORD cb = cbMax;
  type = REG_NONE;
  if (RegQueryValueExW(hKey, szName, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS) return false;
  // With cbMax 0 the buffer pointer may be null, and the query then succeeds by reporting just the
  // size; this test refuses a non-empty value in that case.
  if (cb > cbMax) return false;
  // Shrinks to the size actually stored, which lets callers test for exact or even byte counts.
  data.resize(cb);
  return true;
}

// REG_BINARY counts as text because PutWideTextBinaryValue stores wide text under that type.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY; }

}  // namespace

void GetDwordValue(HKEY hKey, LPCWSTR szName, DWORD& dwField) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryBounded(hKey, szName, sizeof(DWORD), type, data)) return;
  if (type != REG_DWORD || data.size() != sizeof(DWORD)) return;
  std::memcpy(&dwField, data.data(), sizeof(DWORD));
}

void GetFlagValue(HKEY hKey, LPCWSTR szName, DWORD& dwField) {
  // Starting from the current field means a failed read still normalises it: a field of 5 becomes
  // 1 when the value is missing.
  DWORD value = dwField;
  GetDwordValue(hKey, szName, value);
  dwField = value != 0 ? 1 : 0;
}

void GetFixedBinaryValue(HKEY hKey, LPCWSTR szName, void* pField, DWORD cbField) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryBounded(hKey, szName, cbField, type, data)) return;
  if (type != REG_BINARY || data.size() != cbField) return;
  std::memcpy(pField, data.data(), cbField);
}

void GetWideTextValue(HKEY hKey, LPCWSTR szName, WCHAR* pszField, size_t cchField) {
  if (cchField == 0) return;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryBounded(hKey, szName, static_cast<DWORD>(cchField * sizeof(WCHAR)), type, data)) return;
  if (!IsStringType(type) || data.size() % sizeof(WCHAR) != 0) return;
  const size_t units = data.size() / sizeof(WCHAR);
  std::vector<WCHAR> text(units);
  // An empty value is valid and gives an empty text; the test avoids calling memcpy with pointers
  // that may be null.
  if (units != 0) std::memcpy(text.data(), data.data(), data.size());
  const size_t length = static_cast<size_t>(std::find(text.begin(), text.end(), u'\0') - text.begin());
  // With cchField 4, three characters without a NUL fit, while four without a NUL are refused
  // before the field is touched.
  if (length >= cchField) return;  // no room for the NUL
  std::fill(pszField, pszField + cchField, u'\0');
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), pszField);
}

void GetByteTextValue(HKEY hKey, LPCWSTR szName, char* pszField, size_t cbField) {
  if (cbField == 0) return;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryBounded(hKey, szName, static_cast<DWORD>(cbField), type, data)) return;
  // Byte text typed REG_SZ is refused here; GetByteTextStringValue reads that form.
  if (type != REG_BINARY) return;
  const size_t length = static_cast<size_t>(std::find(data.begin(), data.end(), BYTE{0}) - data.begin());
  if (length >= cbField) return;
  // Clearing the whole field matters to CfgValuesEqual, which compares byte texts over their full
  // width and would see remains of a longer former text.
  std::fill(pszField, pszField + cbField, '\0');
  if (length != 0) std::memcpy(pszField, data.data(), length);
}

void PutDwordValue(HKEY hKey, LPCWSTR szName, DWORD dwValue) {
  RegSetValueExW(hKey, szName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
}

void PutBinaryValue(HKEY hKey, LPCWSTR szName, const void* pData, DWORD cbData) {
  RegSetValueExW(hKey, szName, 0, REG_BINARY, static_cast<const BYTE*>(pData), cbData);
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

void PutWideStringValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField) {
  const std::vector<WCHAR> text = TerminatedText(pszField, cchField);
  RegSetValueExW(hKey, szName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                 static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

// Differs from PutWideStringValue only in the registry type; GetWideTextValue reads both forms.
void PutWideTextBinaryValue(HKEY hKey, LPCWSTR szName, const WCHAR* pszField, size_t cchField) {
  const std::vector<WCHAR> text = TerminatedText(pszField, cchField);
  PutBinaryValue(hKey, szName, text.data(), static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

void PutByteTextBinaryValue(HKEY hKey, LPCWSTR szName, const char* pszField, size_t cbField) {
  // Same bound as in TerminatedText, counted in bytes: a full 4-byte field yields 3 bytes of text
  // plus the NUL.
  const size_t length = std::min(FieldLength(pszField, cbField), cbField == 0 ? 0 : cbField - 1);
  std::vector<char> text(pszField, pszField + length);
  text.push_back('\0');
  PutBinaryValue(hKey, szName, text.data(), static_cast<DWORD>(text.size()));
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
