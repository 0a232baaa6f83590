// Small registry helpers for the settings-store tests: seed keys and values, look at what a
// settings class left behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace config_test {

// Works on the registry through its own short-lived handles, so a test can seed or inspect keys
// without going through the settings classes it checks. Each helper that takes a hive opens the
// key, does one job and closes it again; no state is kept between calls. The seeding helpers drop
// errors silently, so a failed write shows only in a later expectation. The reading helpers turn a
// key that cannot be opened into false, no value, an empty list or 0.
inline void CreateKey(HKEY hive, const std::u16string& path) {
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(hKey);
}

inline bool KeyExists(HKEY hive, const std::u16string& path) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}

inline void SetValue(HKEY hive, const std::u16string& path, const std::u16string& name, DWORD type,
                     const std::vector<BYTE>& data) {
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(hKey, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(hKey);
}

// Spells out the four bytes lowest first, the order in which REG_DWORD is stored: 0x1105 becomes
// 05 11 00 00.
inline void SetDword(HKEY hive, const std::u16string& path, const std::u16string& name, DWORD value) {
  SetValue(hive, path, name, REG_DWORD,
           {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)});
}

struct StoredValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

inline std::optional<StoredValue> GetValue(HKEY hive, const std::u16string& path, const std::u16string& name) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return std::nullopt;
  StoredValue v;
  DWORD cb = 0;
  // The first query has no buffer and only fetches the size, the second fills the vector. A value
  // that exists with no data therefore comes back as empty data, not as nullopt.
  LSTATUS rc = RegQueryValueExW(hKey, name.c_str(), nullptr, &v.type, nullptr, &cb);
  if (rc == ERROR_SUCCESS) {
    v.data.resize(cb);
    rc = RegQueryValueExW(hKey, name.c_str(), nullptr, &v.type, v.data.data(), &cb);
  }
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return v;
}

inline std::vector<std::u16string> SubkeyNames(HKEY hive, const std::u16string& path) {
  std::vector<std::u16string> names;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[260];
    // Reset on each turn, because the call overwrites it with the length found, without the NUL.
    DWORD cch = 260;
    if (RegEnumKeyExW(hKey, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  RegCloseKey(hKey);
  return names;
}

// Gives 0 both for a missing key and for a key without values; use KeyExists where the difference
// matters.
inline DWORD ValueCount(HKEY hive, const std::u16string& path) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(hKey);
  return values;
}

// Low byte first, and a NUL adds two bytes: "0" with its NUL is 30 00 00 00.
inline std::vector<BYTE> WideBytes(const std::u16string& text, bool withNul) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  if (withNul) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

}  // namespace config_test
