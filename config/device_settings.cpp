// CBTDevCfg: reading and writing the device record through its value table, name updates,
// and single-value access to a device's record.
#include "config/device_settings.h"

#include <cstring>
#include <vector>

#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Moves a device record between memory and the registry by walking DevRecordValueTable, with the
// link key handled apart because its presence is tracked in m_fLinkKeyPresent. The constructors
// check the address text, Save supplies a missing key name, and GetAll and PutAll then work on an
// open key. UpdateName and UpdateDisplayName change only the object, so a caller must save it
// afterwards. The functions at the end bypass the object and open the machine record for a single
// value.
constexpr WCHAR kLinkKeyValue[] = u"LinkKey";

BYTE* FieldAt(BTDevRecordValues& values, const DevValueDescriptor& d) {
  return reinterpret_cast<BYTE*>(&values) + d.offset;
}
const BYTE* FieldAt(const BTDevRecordValues& values, const DevValueDescriptor& d) {
  return reinterpret_cast<const BYTE*>(&values) + d.offset;
}

// Copies at most 247 bytes of a 248-byte name and terminates it.
void CopyName(char* pszField, const char* pszName) {
  // The field is cleared before the name is read, so pszName must not point into the same field.
  std::memset(pszField, 0, BD_NAME_LEN);
  if (pszName == nullptr) return;
  std::memcpy(pszField, pszName, FieldLength(pszName, BD_NAME_LEN - 1));
}

// Only the bytes that CopyName would keep are compared. A 300-byte name whose first 247 bytes
// match the stored one counts as equal and causes no update.
bool NamesEqual(const char* a, const char* b) {
  return std::strncmp(a, b, BD_NAME_LEN - 1) == 0;
}

}  // namespace

CBTDevCfg::CBTDevCfg(LPCWSTR szAddress) : CBTCfg(szAddress, kDevicesKeyPath) {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
  // An empty name is formed from the address at Save; any other text must be an address,
  // so a caller's text can never reach another key.
  if (szAddress != nullptr && szAddress[0] != 0 && !ParseDeviceAddress(szAddress, m_bdAddr)) m_fKeyInvalid = true;
}

// Delegating to the first constructor applies the same address check here.
CBTDevCfg::CBTDevCfg(LPCWSTR szAddress, const BYTE* pbDevClass, const char* pszName) : CBTDevCfg(szAddress) {
  if (pbDevClass != nullptr) std::memcpy(m_abDevClass, pbDevClass, DEV_CLASS_LEN);
  CopyName(m_szName, pszName);
}

DWORD CBTDevCfg::Save() {
  // The name is formed this late so that an address put into m_bdAddr after construction is used;
  // a name already set is kept.
  if (m_szKeyName[0] == 0) SetKeyName(FormatDeviceAddress(m_bdAddr).c_str());
  return CBTCfg::Save();
}

DWORD CBTDevCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  BTDevRecordValues& values = *this;
  for (const DevValueDescriptor& d : DevRecordValueTable()) {
    BYTE* field = FieldAt(values, d);
    switch (d.kind) {
      case DevValueKind::Dword:
        result += GetDwordValue(hKey, d.szName, *reinterpret_cast<DWORD*>(field));
        break;
      case DevValueKind::Flag:
        result += GetFlagValue(hKey, d.szName, *reinterpret_cast<DWORD*>(field));
        break;
      case DevValueKind::ByteText:
        result += GetByteTextValue(hKey, d.szName, reinterpret_cast<char*>(field), d.size);
        break;
      case DevValueKind::WideTextBinary:
      case DevValueKind::WideString:
      case DevValueKind::PairedUserName:
        result += GetWideTextValue(hKey, d.szName, reinterpret_cast<WCHAR*>(field), d.size / sizeof(WCHAR));
        break;
      case DevValueKind::Binary:
        result += GetFixedBinaryValue(hKey, d.szName, field, static_cast<DWORD>(d.size));
        break;
      case DevValueKind::LinkKey: {
        BYTE key[LINK_KEY_LEN];
        DWORD type = REG_NONE;
        DWORD cb = sizeof(key);
        const LONG queried = RegQueryValueExW(hKey, kLinkKeyValue, nullptr, &type, key, &cb);
        if (queried != ERROR_SUCCESS && queried != ERROR_FILE_NOT_FOUND && queried != ERROR_MORE_DATA) {
          result += static_cast<DWORD>(queried);  // the registry failed: the stored key is not judged
        } else if (queried == ERROR_SUCCESS && type == REG_BINARY && cb == LINK_KEY_LEN) {
          std::memcpy(m_abLinkKey, key, LINK_KEY_LEN);
          m_fLinkKeyPresent = true;
        } else {
          // A key of any other shape is no key; the deletion only happens through a
          // writable handle (Read's key is read-only).
          std::memset(m_abLinkKey, 0, LINK_KEY_LEN);
          m_fLinkKeyPresent = false;
          RegDeleteValueW(hKey, kLinkKeyValue);
        }
        break;
      }
    }
  }
  return result.code();
}

DWORD CBTDevCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  const BTDevRecordValues& values = *this;
  for (const DevValueDescriptor& d : DevRecordValueTable()) {
    const BYTE* field = FieldAt(values, d);
    switch (d.kind) {
      case DevValueKind::Dword:
      case DevValueKind::Flag:
        result += PutDwordValue(hKey, d.szName, *reinterpret_cast<const DWORD*>(field));
        break;
      case DevValueKind::ByteText:
        result += PutByteTextBinaryValue(hKey, d.szName, reinterpret_cast<const char*>(field), d.size);
        break;
      case DevValueKind::WideTextBinary:
        result += PutWideTextBinaryValue(hKey, d.szName, reinterpret_cast<const WCHAR*>(field), d.size / sizeof(WCHAR));
        break;
      case DevValueKind::WideString:
        result += PutWideStringValue(hKey, d.szName, reinterpret_cast<const WCHAR*>(field), d.size / sizeof(WCHAR));
        break;
      case DevValueKind::Binary:
        result += PutBinaryValue(hKey, d.szName, field, static_cast<DWORD>(d.size));
        break;
      case DevValueKind::LinkKey:
        if (!m_fLinkKeyPresent) {
          const LONG deleted = RegDeleteValueW(hKey, kLinkKeyValue);
          if (deleted != ERROR_FILE_NOT_FOUND) result += static_cast<DWORD>(deleted);
        } else if (const LONG set = RegSetValueExW(hKey, kLinkKeyValue, 0, REG_BINARY, m_abLinkKey, LINK_KEY_LEN);
                   set != ERROR_SUCCESS) {
          result += static_cast<DWORD>(set);
          RegDeleteValueW(hKey, kLinkKeyValue);
          std::memset(m_abLinkKey, 0, LINK_KEY_LEN);
          m_fLinkKeyPresent = false;
        } else if (m_szPairedUserName[0] != 0) {
          result += PutWideTextBinary(hKey, u"PairedUserName", m_szPairedUserName);
        }
        break;
      case DevValueKind::PairedUserName:
        break;  // written with the link key only
    }
  }
  return result.code();
}

// The first call moves the current name into the empty m_szRemoteName before replacing it: with
// "A" stored, UpdateName("B") leaves "A" as remote name and "B" as name. With an unchanged name
// the result is still true then, because the remote name was filled.
bool CBTDevCfg::UpdateName(const char* pszName) {
  if (pszName == nullptr) return false;
  const bool remoteNameWasEmpty = m_szRemoteName[0] == 0;
  if (remoteNameWasEmpty) CopyName(m_szRemoteName, m_szName);
  if (NamesEqual(pszName, m_szName)) return remoteNameWasEmpty;
  CopyName(m_szName, pszName);
  return true;
}

// Changes whichever name is shown: the remote name when there is one, else m_szName. The other
// stays untouched.
bool CBTDevCfg::UpdateDisplayName(const char* pszName) {
  if (pszName == nullptr) return false;
  char* shown = m_szRemoteName[0] != 0 ? m_szRemoteName : m_szName;
  if (NamesEqual(pszName, shown)) return false;
  CopyName(shown, pszName);
  return true;
}

// A null address or a record that cannot be opened also gives 0, so callers cannot tell these from
// a stored 0.
DWORD CBTDevCfg::ReadDwordValue(const BYTE* pbAddress, LPCWSTR szValueName) {
  if (pbAddress == nullptr) return 0;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceKeyPath(pbAddress).c_str(), 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS)
    return 0;
  DWORD value = 0;
  GetDwordValue(hKey, szValueName, value);
  RegCloseKey(hKey);
  return value;
}

DWORD ReadDeviceBinaryValue(const BYTE* pbAddress, LPCWSTR szValueName, BYTE* pbBuffer, DWORD cbBuffer) {
  if (pbAddress == nullptr || pbBuffer == nullptr || cbBuffer == 0) return 0;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceKeyPath(pbAddress).c_str(), 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS)
    return 0;
  // Reading into a temporary buffer leaves the caller's untouched when the value is missing, too
  // long, empty or not REG_BINARY.
  std::vector<BYTE> data(cbBuffer);
  DWORD type = REG_NONE;
  DWORD cb = cbBuffer;
  const LSTATUS rc = RegQueryValueExW(hKey, szValueName, nullptr, &type, data.data(), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || type != REG_BINARY || cb == 0 || cb > cbBuffer) return 0;
  std::memcpy(pbBuffer, data.data(), cb);
  return cbBuffer;
}

DWORD WriteDeviceDwordValue(const BYTE* pbAddress, LPCWSTR szValueName, DWORD dwValue) {
  if (pbAddress == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY hKey = nullptr;
  // Opening does not create the key, so writing to a device without a record returns the open
  // error instead of starting a partial record.
  const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceKeyPath(pbAddress).c_str(), 0, CfgWriteAccess(), &hKey);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const LSTATUS written =
      RegSetValueExW(hKey, szValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
  RegCloseKey(hKey);
  return static_cast<DWORD>(written);
}
