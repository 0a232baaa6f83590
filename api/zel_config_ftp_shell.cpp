// ZELConfig's way to the device's shell folder: the device's shell item class, found in the
// device-to-class map, opened under My Computer; and the older lookup of a class key by the
// device address it records.
#include <cstring>

#include "api/zel_config_state.h"
#include "core/trace.h"
#include "desktop/dev_clsids.h"
#include "desktop/guid_text.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_execute.h"

namespace orvapiM {
namespace {

constexpr WCHAR kShellFoldersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID";
constexpr WCHAR kAddressValue[] = u"ZelBdAddr";
constexpr WCHAR kMyComputer[] = u"::{20d04fe0-3aea-1069-a2d8-08002b30309d}\\::";
constexpr DWORD kKeyNameChars = 260;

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
  CZelDevClsids classes(nullptr);
  const ZelAddrGuidEntry* entry = classes.m_devices.find(m_state->m_myBDA.load());
  if (entry == nullptr) {
    ZelTrace("ZELConfig::StartDeviceFTPFolder - Did not find the device ftp folder uuid");
    return;
  }
  // The text is made from the class id itself, so nothing but a GUID reaches the shell's path.
  const std::u16string folder = kMyComputer + std::u16string(CGuidStr(entry->clsid).Text());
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
