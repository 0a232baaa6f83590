// The narrow (A) forms: names and string data pass through the ANSI code page to the W forms.
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/code_page.h"

namespace {

using zel::text::AnsiToWide;
using zel::text::WideToAnsi;

// Wraps the wide registry calls for callers that use the ANSI code page. Names are widened on the
// way in, and string data is converted in both directions, while data of other types passes
// through byte for byte. Sizes reported to the caller count converted bytes, so reads fetch the
// full wide result first and compare it with the caller's buffer afterwards.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A null name stays null (the default value, or no subkey).
struct WideArg {
  explicit WideArg(LPCSTR s) : isNull(s == nullptr), text(s != nullptr ? AnsiToWide(s) : std::u16string()) {}
  // Points into text, so it is valid only as long as this object. A temporary WideArg inside a
  // call lasts until that call has returned.
  LPCWSTR get() const { return isNull ? nullptr : text.c_str(); }
  bool isNull;
  std::u16string text;
};

LSTATUS CopyOut(const std::string& bytes, LPBYTE lpData, LPDWORD lpcbData) {
  const auto size = static_cast<DWORD>(bytes.size());
  // A null lpData asks only for the size. A buffer that is too small gets the needed size and no
  // partial data.
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size != 0) std::memcpy(lpData, bytes.data(), size);
  }
  if (lpcbData != nullptr) *lpcbData = size;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  return RegOpenKeyExW(hKey, WideArg(lpSubKey).get(), ulOptions, samDesired, phkResult);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR /*lpClass: not kept*/, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  return RegCreateKeyExW(hKey, WideArg(lpSubKey).get(), Reserved, nullptr, dwOptions, samDesired, lpSecurityAttributes,
                         phkResult, lpdwDisposition);
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  // A buffer without a size is refused here because CopyOut reads *lpcbData whenever lpData is
  // set.
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  const WideArg name(lpValueName);
  DWORD type = REG_NONE;
  DWORD size = 0;
  // The value is read in full even when only its size is wanted, since the narrow length is known
  // only after conversion: "ab" with its terminator is 6 bytes wide but 3 narrow.
  LSTATUS rc = RegQueryValueExW(hKey, name.get(), nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<BYTE> wide(size);
  rc = RegQueryValueExW(hKey, name.get(), nullptr, &type, wide.data(), &size);
  if (rc != ERROR_SUCCESS) return rc;
  if (lpType != nullptr) *lpType = type;
  // Uses the size from the second query, which can be smaller than the buffer if the value shrank
  // in between.
  std::string bytes(reinterpret_cast<const char*>(wide.data()), size);
  if (IsStringType(type)) {
    // Halving drops an odd last byte, so only whole UTF-16 units are converted.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), wide.data(), units.size() * 2);
    bytes = WideToAnsi(units);
  }
  return CopyOut(bytes, lpData, lpcbData);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  // Null data also goes straight on, so that no string_view is built over a null pointer below.
  if (!IsStringType(dwType) || lpData == nullptr)
    return RegSetValueExW(hKey, WideArg(lpValueName).get(), Reserved, dwType, lpData, cbData);
  if (cbData > REG_MAX_DATA_BYTES) return ERROR_INVALID_PARAMETER;
  // The explicit length carries embedded NULs along, so a multi-string is converted whole and not
  // just up to its first string.
  const std::u16string wide = AnsiToWide(std::string_view(reinterpret_cast<const char*>(lpData), cbData));
  // Wider than the limit after conversion is still too large.
  if (wide.size() * 2 > REG_MAX_DATA_BYTES) return ERROR_INVALID_PARAMETER;
  return RegSetValueExW(hKey, WideArg(lpValueName).get(), Reserved, dwType,
                        reinterpret_cast<const BYTE*>(wide.data()), static_cast<DWORD>(wide.size() * 2));
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  if (lpClass != nullptr && lpcchClass == nullptr) return ERROR_INVALID_PARAMETER;
  // Even the empty class needs room for its terminator, and this is settled before anything is
  // written.
  if (lpClass != nullptr && *lpcchClass < 1) return ERROR_MORE_DATA;
  // Sized for the longest key name plus its terminator, so the caller's own size matters only for
  // the converted name.
  WCHAR wide[REG_MAX_KEY_NAME_CHARS + 1];
  DWORD cch = REG_MAX_KEY_NAME_CHARS + 1;
  FILETIME written{};
  const LSTATUS rc = RegEnumKeyExW(hKey, dwIndex, wide, &cch, nullptr, nullptr, nullptr, &written);
  if (rc != ERROR_SUCCESS) return rc;
  const std::string name = WideToAnsi(std::u16string_view(wide, cch));
  // The terminator counts towards the space needed but not towards the length returned: "abc"
  // needs 4 and reports 3.
  if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  *lpcchName = static_cast<DWORD>(name.size());
  if (lpClass != nullptr) lpClass[0] = 0;  // keys carry no class
  if (lpcchClass != nullptr) *lpcchClass = 0;
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = written;
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) { return RegDeleteValueW(hKey, WideArg(lpValueName).get()); }
