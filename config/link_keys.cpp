// Link keys of a device pair and the device record's copy of them.
#include "config/link_keys.h"

#include <cstring>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/install_settings.h"
#include "config/settings_helpers.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"

using namespace zel::config;

namespace {

// Keeps the 16-byte key of a device pair in two places: a registry key per pair and a copy in the
// record of the first device. Reading prefers the pair's key and falls back to the record, while
// writing and deleting handle the pair's key first and the record second. The record holds a
// single key, so it belongs to the device and not to one pair.
constexpr WCHAR kLinkKeysPath[] = u"Software\\Veltrix\\BTConfig\\LinkKeys";
// Before major version 5 the device record was the only place a link key was kept.
constexpr DWORD kFirstVersionWithLinkKeysKey = 5;

WString DeviceLinkKeysPath(const BYTE* pbDevice) {
  return WString(kLinkKeysPath) + u'\\' + FormatDeviceAddress(pbDevice);
}

WString PairPath(const BYTE* pbDevice, const BYTE* pbSecond) {
  return DeviceLinkKeysPath(pbDevice) + u'\\' + FormatDeviceAddress(pbSecond);
}

// Clears the record's copy; a device without a record gets none made for it.
DWORD ClearRecordLinkKey(const BYTE* pbDevice) {
  CBTDevCfg record(FormatDeviceAddress(pbDevice).c_str());
  if (record.Read() != ERROR_SUCCESS) return ERROR_SUCCESS;
  record.m_fLinkKeyPresent = false;
  std::memset(record.m_abLinkKey, 0, LINK_KEY_LEN);
  return record.Save();
}

}  // namespace

// The caller must go by the result, not by the buffer: on false pbKey is zeroed if the pair's key
// existed without a valid value, and untouched if it did not exist.
bool ReadLinkKey(const BYTE* pbDevice, const BYTE* pbSecond, BYTE* pbKey) {
  if (pbDevice == nullptr || pbSecond == nullptr || pbKey == nullptr) return false;
  bool unreadable = false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PairPath(pbDevice, pbSecond).c_str(), 0, CfgReadAccess(), &hKey) ==
      ERROR_SUCCESS) {
    // A local buffer keeps a value of wrong type or length out of pbKey.
    BYTE key[LINK_KEY_LEN];
    DWORD type = REG_NONE;
    DWORD cb = sizeof(key);
    const LSTATUS rc = RegQueryValueExW(hKey, u"LinkKey", nullptr, &type, key, &cb);
    RegCloseKey(hKey);
    // Only binary data of exactly 16 bytes counts; a longer value already fails the query, a
    // shorter one fails the length test.
    if (rc == ERROR_SUCCESS && type == REG_BINARY && cb == LINK_KEY_LEN) {
      std::memcpy(pbKey, key, LINK_KEY_LEN);
      return true;
    }
    std::memset(pbKey, 0, LINK_KEY_LEN);
    unreadable = true;
  }
  CBTDevCfg record(FormatDeviceAddress(pbDevice).c_str());
  if (record.Read() == ERROR_SUCCESS && record.m_fLinkKeyPresent) {
    std::memcpy(pbKey, record.m_abLinkKey, LINK_KEY_LEN);
    return true;
  }
  // Comes after the fallback because DeleteLinkKey() also clears the record, which would destroy a
  // copy that could still be used.
  if (unreadable) DeleteLinkKey(pbDevice, pbSecond);
  return false;
}

DWORD WriteLinkKey(const BYTE* pbDevice, const BYTE* pbSecond, const BYTE* pbKey, LPCWSTR szPairedUserName) {
  if (pbDevice == nullptr || pbSecond == nullptr || pbKey == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY hKey = nullptr;
  const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, PairPath(pbDevice, pbSecond).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, CfgWriteAccess(), nullptr, &hKey, nullptr);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const LSTATUS written = RegSetValueExW(hKey, u"LinkKey", 0, REG_BINARY, pbKey, LINK_KEY_LEN);
  if (written != ERROR_SUCCESS) {
    RegCloseKey(hKey);
    DeleteLinkKey(pbDevice, pbSecond);
    return static_cast<DWORD>(written);
  }
  // A name too long for the record's field is kept in neither place, so both stay alike.
  WCHAR szName[PAIRED_USER_NAME_CHARS];
  CopyWideField(szName, szPairedUserName);
  const DWORD named = szName[0] != 0 ? PutWideTextBinary(hKey, u"PairedUserName", szName) : ERROR_SUCCESS;
  RegCloseKey(hKey);
  if (named != ERROR_SUCCESS) return named;
  CBTDevCfg record(FormatDeviceAddress(pbDevice).c_str());
  record.Read();
  std::memcpy(record.m_abLinkKey, pbKey, LINK_KEY_LEN);
  std::memcpy(record.m_szPairedUserName, szName, sizeof(szName));
  record.m_fLinkKeyPresent = true;
  return record.Save();
}

DWORD DeleteLinkKey(const BYTE* pbDevice, const BYTE* pbSecond) {
  if (pbDevice == nullptr || pbSecond == nullptr) return ERROR_INVALID_PARAMETER;
  const DWORD deleted = DeleteCfgKeyTree(FormatDeviceAddress(pbSecond).c_str(), DeviceLinkKeysPath(pbDevice).c_str(),
                                         HKEY_LOCAL_MACHINE, KEY_WRITE);
  const DWORD cleared = ClearRecordLinkKey(pbDevice);
  // A key that is already gone counts as deleted. Both steps have run by now, and a real deletion
  // error takes precedence over the record's result.
  return (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) ? deleted : cleared;
}

// Removes the device's own key, and with it the keys of all its pairs.
DWORD DeleteAllLinkKeys(const BYTE* pbDevice) {
  if (pbDevice == nullptr) return ERROR_INVALID_PARAMETER;
  const DWORD deleted =
      DeleteCfgKeyTree(FormatDeviceAddress(pbDevice).c_str(), kLinkKeysPath, HKEY_LOCAL_MACHINE, KEY_WRITE);
  const DWORD cleared = ClearRecordLinkKey(pbDevice);
  return (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) ? deleted : cleared;
}

// Tests only that the pair's key exists and does not look at its value.
bool IsLinkKeyStored(const BYTE* pbDevice, const BYTE* pbSecond) {
  if (pbDevice == nullptr || pbSecond == nullptr) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PairPath(pbDevice, pbSecond).c_str(), 0, CfgReadAccess(), &hKey) ==
      ERROR_SUCCESS) {
    RegCloseKey(hKey);
    return true;
  }
  // From version 5 on the missing key is the final answer. Version "4.2", or 0 for an unknown
  // version, goes on to the record.
  if (GetInstallMajorVersion() >= kFirstVersionWithLinkKeysKey) return false;
  CBTDevCfg record(FormatDeviceAddress(pbDevice).c_str());
  return record.Read() == ERROR_SUCCESS && record.m_fLinkKeyPresent;
}
