// ZELConfig's way to the device's shell folder: the folder's class key, found by the device
// address it records, opened under My Computer.
#include <cstring>

#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_execute.h"

namespace orvapiM {
namespace {

constexpr WCHAR kShellFoldersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID";
constexpr WCHAR kAddressValue[] = u"ZelBdAddr";
constexpr WCHAR kMyComputer[] = u"::{20d04fe0-3aea-1069-a2d8-08002b30309d}\\::{";
constexpr DWORD kKeyNameChars = 260;
constexpr size_t kGuidChars = 36;  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The GUID text of a class key's name ("{...}" or bare); empty when the name is no GUID, so
// that nothing but a GUID ever reaches the shell's path.
std::u16string GuidText(std::u16string_view keyName) {
  if (keyName.size() == kGuidChars + 2 && keyName.front() == u'{' && keyName.back() == u'}')
    keyName = keyName.substr(1, kGuidChars);
  if (keyName.size() != kGuidChars) return {};
  for (size_t i = 0; i < kGuidChars; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? keyName[i] != u'-' : !IsHex(keyName[i])) return {};
  }
  return std::u16string(keyName);
}

bool RecordsAddress(HKEY hClasses, LPCWSTR szName, const std::uint8_t* bda) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hClasses, szName, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  BYTE value[BD_ADDR_LEN] = {};
  DWORD type = 0;
  DWORD size = sizeof value;
  const LSTATUS status = RegQueryValueExW(hKey, kAddressValue, nullptr, &type, value, &size);
  RegCloseKey(hKey);
  return status == ERROR_SUCCESS && type == REG_BINARY && size == BD_ADDR_LEN &&
         std::memcmp(value, bda, BD_ADDR_LEN) == 0;
}

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::BrowseDeviceFiles() {
  m_dwLastError = CONFIG_SUCCESS;
  StartDeviceFTPFolder();
  return m_dwLastError;
}

void ZELConfig::StartDeviceFTPFolder() {
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  WCHAR szKey[kKeyNameChars + 1] = {};
  const std::u16string guid = GetDeviceShellUUID(bda, szKey) ? GuidText(szKey) : std::u16string();
  if (guid.empty()) {
    ZelTrace("ZELConfig::StartDeviceFTPFolder - Did not find the device ftp folder uuid");
    return;
  }
  const std::u16string folder = kMyComputer + guid + u"}";
  ShellExecuteW(nullptr, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool ZELConfig::GetDeviceShellUUID(const std::uint8_t* bda, char16_t* szUUID) {
  if (szUUID == nullptr) return false;
  szUUID[0] = 0;
  if (bda == nullptr) return false;
  HKEY hClasses = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &hClasses);
  for (DWORD index = 0; status == ERROR_SUCCESS; ++index) {
    WCHAR szName[kKeyNameChars + 1] = {};
    DWORD cchName = kKeyNameChars + 1;
    status = RegEnumKeyExW(hClasses, index, szName, &cchName, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {  // a name longer than any class key's: not one of them
      status = ERROR_SUCCESS;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    if (!RecordsAddress(hClasses, szName, bda)) continue;
    std::memcpy(szUUID, szName, (cchName + 1) * sizeof(WCHAR));
    RegCloseKey(hClasses);
    return true;
  }
  ZelTrace("ZELConfig::GetDeviceShellUUID RegEnumKeyEx error = 0x%x", status);
  if (hClasses != nullptr) RegCloseKey(hClasses);
  return false;
}

}  // namespace orvapiM
