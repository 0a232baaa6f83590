// RegGetValueW (type filters, terminated strings, expansion) and the shell's SHGetValueW /
// SHSetValueW, built on the open and query calls.
#include <cstring>
#include <string>

#include "platform/registry/expand_env.h"
#include "platform/registry/registry.h"

namespace {

DWORD TypeFlag(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;  // only RRF_RT_ANY takes other types
  }
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::u16string UnitsOf(const std::string& bytes) {
  std::u16string units((bytes.size() + 1) / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), bytes.size());
  return units;
}

// Strings come back terminated (a multi-string with its final empty string) as the call
// promises, whatever a writer stored.
void Terminate(DWORD type, std::u16string* units) {
  if (units->empty() || units->back() != 0) units->push_back(0);
  if (type == REG_MULTI_SZ && units->size() > 1 && (*units)[units->size() - 2] != 0) units->push_back(0);
}

// Reads the value as RegGetValueW reports it: *type after expansion, *data the bytes.
LSTATUS ReadForGet(HKEY key, LPCWSTR value, DWORD flags, DWORD* type, std::string* data) {
  DWORD size = 0;
  LSTATUS rc = RegQueryValueExW(key, value, nullptr, type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  data->resize(size);
  rc = RegQueryValueExW(key, value, nullptr, type, reinterpret_cast<BYTE*>(data->data()), &size);
  if (rc != ERROR_SUCCESS) return rc;  // changed in between: ERROR_MORE_DATA, as for a caller
  data->resize(size);
  const bool expand = *type == REG_EXPAND_SZ && (flags & RRF_NOEXPAND) == 0;
  const DWORD matchType = expand ? REG_SZ : *type;
  const DWORD wanted = flags & RRF_RT_ANY;
  if (wanted != RRF_RT_ANY && (TypeFlag(matchType) & wanted) == 0) return ERROR_UNSUPPORTED_TYPE;
  // A number asked for as a number must have its width.
  const bool asDword = wanted == RRF_RT_DWORD || wanted == RRF_RT_REG_DWORD;
  const bool asQword = wanted == RRF_RT_QWORD || wanted == RRF_RT_REG_QWORD;
  if ((asDword && size != 4) || (asQword && size != 8)) return ERROR_DATATYPE_MISMATCH;
  if (!IsStringType(*type)) return ERROR_SUCCESS;
  std::u16string units = UnitsOf(*data);
  if (expand) {
    units.resize(std::u16string_view(units.data()).size());  // up to the first NUL
    units = zel::registry::ExpandEnvironmentText(units);
    *type = REG_SZ;
  }
  Terminate(*type, &units);
  data->assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
  return ERROR_SUCCESS;
}

LSTATUS GetValue(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                 LPDWORD pcbData) {
  if ((pvData != nullptr && pcbData == nullptr) || (dwFlags & RRF_RT_ANY) == 0) return ERROR_INVALID_PARAMETER;
  // Asking for REG_EXPAND_SZ as such only makes sense when it is not expanded.
  if ((dwFlags & RRF_RT_ANY) != RRF_RT_ANY && (dwFlags & RRF_RT_REG_EXPAND_SZ) && (dwFlags & RRF_NOEXPAND) == 0)
    return ERROR_INVALID_PARAMETER;
  HKEY key = hkey;
  if (lpSubKey != nullptr && lpSubKey[0] != 0) {
    const LSTATUS rc = RegOpenKeyExW(hkey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS) return rc;
  }
  DWORD type = REG_NONE;
  std::string data;
  const LSTATUS rc = ReadForGet(key, lpValue, dwFlags, &type, &data);
  if (key != hkey) RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return rc;
  const auto size = static_cast<DWORD>(data.size());
  if (pdwType != nullptr) *pdwType = type;
  if (pvData != nullptr) {
    if (*pcbData < size) {
      *pcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size != 0) std::memcpy(pvData, data.data(), size);
  }
  if (pcbData != nullptr) *pcbData = size;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData) {
  const DWORD bufferSize = pvData != nullptr && pcbData != nullptr ? *pcbData : 0;
  const LSTATUS rc = GetValue(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
  if (rc != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && bufferSize != 0) std::memset(pvData, 0, bufferSize);
  return rc;
}

LSTATUS SHGetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, LPDWORD pdwType, void* pvData, LPDWORD pcbData) {
  return RegGetValueW(hkey, pszSubKey, pszValue, RRF_RT_ANY, pdwType, pvData, pcbData);
}

LSTATUS SHSetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD dwType, LPCVOID pvData, DWORD cbData) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(hkey, pszSubKey != nullptr ? pszSubKey : u"", 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(key, pszValue, 0, dwType, static_cast<const BYTE*>(pvData), cbData);
  RegCloseKey(key);
  return rc;
}
