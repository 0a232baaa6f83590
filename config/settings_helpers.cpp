// Numbering of new entries, key copies and deletions shared by the settings classes.
#include "config/settings_helpers.h"

#include <vector>

#include "config/settings_access.h"
#include "config/settings_names.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

namespace {

constexpr DWORD kHighestProbedNumber = 31;
// Deeper trees than the registry allows are not followed (and cannot be built by it).
constexpr int kMaxKeyDepth = 512;
constexpr DWORD kValueNameChars = 520;
constexpr DWORD kValueDataBytes = 1040;

// Returns the last n of 1..31 whose subkey opens, 0 when none does.
DWORD HighestExistingNumber(HKEY hParent) {
  DWORD highest = 0;
  for (DWORD n = 1; n <= kHighestProbedNumber; ++n) {
    HKEY hEntry = nullptr;
    if (RegOpenKeyExW(hParent, zel::config::FormatEntryNumber(n).c_str(), 0, KEY_READ, &hEntry) == ERROR_SUCCESS) {
      highest = n;
      RegCloseKey(hEntry);
    }
  }
  return highest;
}

void CopyTreeLevel(HKEY hSource, HKEY hTarget, int depth) {
  CopyKeyValues(hSource, hTarget);
  if (depth >= kMaxKeyDepth) return;
  for (DWORD index = 0;; ++index) {
    WCHAR szName[CFG_KEY_CHARS];
    DWORD cchName = CFG_KEY_CHARS;
    if (RegEnumKeyExW(hSource, index, szName, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY hTargetSub = nullptr;
    if (RegCreateKeyExW(hTarget, szName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hTargetSub,
                        nullptr) != ERROR_SUCCESS)
      continue;
    HKEY hSourceSub = nullptr;
    if (RegOpenKeyExW(hSource, szName, 0, KEY_READ, &hSourceSub) == ERROR_SUCCESS) {
      CopyTreeLevel(hSourceSub, hTargetSub, depth + 1);
      RegCloseKey(hSourceSub);
    }
    RegCloseKey(hTargetSub);
  }
}

}  // namespace

DWORD GetNextFreeSubkey(WCHAR* szName, LPCWSTR szParentPath, HKEY hRoot) {
  if (szName == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY hParent = nullptr;
  LONG rc = RegCreateKeyExW(hRoot, szParentPath != nullptr ? szParentPath : u"", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, CfgReadAccess() | KEY_CREATE_SUB_KEY, nullptr, &hParent,
                            nullptr);
  if (rc != ERROR_SUCCESS) {
    szName[0] = 0;
    return static_cast<DWORD>(rc);
  }
  if (szName[0] != 0) {
    HKEY hEntry = nullptr;
    rc = RegCreateKeyExW(hParent, szName, 0, nullptr, REG_OPTION_NON_VOLATILE, CfgWriteAccess(), nullptr, &hEntry,
                         nullptr);
    RegCloseKey(hParent);
    if (rc != ERROR_SUCCESS) {
      szName[0] = 0;
      return static_cast<DWORD>(rc);
    }
    RegCloseKey(hEntry);
    return ERROR_SUCCESS;
  }
  const WString candidate = zel::config::FormatEntryNumber(HighestExistingNumber(hParent) + 1);
  HKEY hEntry = nullptr;
  DWORD disposition = 0;
  rc = RegCreateKeyExW(hParent, candidate.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, CfgWriteAccess(), nullptr,
                       &hEntry, &disposition);
  RegCloseKey(hParent);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  RegCloseKey(hEntry);
  if (disposition != REG_CREATED_NEW_KEY) return ERROR_ALREADY_EXISTS;
  zel::config::CopyWideField(szName, CFG_KEY_CHARS, candidate.c_str());
  return ERROR_SUCCESS;
}

void CopyKeyValues(HKEY hSource, HKEY hTarget) {
  std::vector<WCHAR> name(kValueNameChars + 1);
  std::vector<BYTE> data(kValueDataBytes);
  for (DWORD index = 0;;) {
    DWORD cchName = static_cast<DWORD>(name.size());
    DWORD cbData = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    const LONG rc = RegEnumValueW(hSource, index, name.data(), &cchName, nullptr, &type, data.data(), &cbData);
    if (rc == ERROR_MORE_DATA) {
      // A value larger than the usual buffers is copied whole rather than ending the copy,
      // so a copy-then-delete never drops it.
      DWORD maxNameChars = 0;
      DWORD maxDataBytes = 0;
      if (RegQueryInfoKeyW(hSource, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxNameChars,
                           &maxDataBytes, nullptr, nullptr) != ERROR_SUCCESS ||
          (maxNameChars + 1 <= name.size() && maxDataBytes <= data.size()))
        break;
      name.resize(std::max<size_t>(name.size(), maxNameChars + 1));
      data.resize(std::max<size_t>(data.size(), maxDataBytes));
      continue;
    }
    if (rc != ERROR_SUCCESS) break;
    RegSetValueExW(hTarget, name.data(), 0, type, data.data(), cbData);
    ++index;
  }
}

void CopyKeyTree(HKEY hSource, HKEY hTarget) { CopyTreeLevel(hSource, hTarget, 0); }

DWORD DeleteCfgSubKey(LPCWSTR szSubKey, LPCWSTR szParentPath, HKEY hRoot) {
  if (szSubKey == nullptr || szSubKey[0] == 0) return ERROR_INVALID_PARAMETER;
  HKEY hParent = nullptr;
  const LONG rc = RegOpenKeyExW(hRoot, szParentPath, 0, CfgWriteAccess(), &hParent);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  // The deletion's own result is reported: a key that was not deleted is not a success.
  const LONG deleted = RegDeleteKeyW(hParent, szSubKey);
  RegCloseKey(hParent);
  return static_cast<DWORD>(deleted);
}

DWORD DeleteCfgKeyTree(LPCWSTR szSubKey, LPCWSTR szParentPath, HKEY hRoot, REGSAM samParent) {
  // An empty name would name the parent itself.
  if (szSubKey == nullptr || szSubKey[0] == 0) return ERROR_INVALID_PARAMETER;
  HKEY hParent = nullptr;
  const LONG rc = RegOpenKeyExW(hRoot, szParentPath, 0, samParent, &hParent);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const LONG deleted = RegDeleteTreeW(hParent, szSubKey);
  RegCloseKey(hParent);
  return static_cast<DWORD>(deleted);
}
