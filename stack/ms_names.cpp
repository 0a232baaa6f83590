// Names and addresses: the device settings record, the Windows device records, the shell items.
#include "stack/ms_names.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "platform/registry/registry.h"
#include "platform/text/wide_string.h"
#include "stack/ms_conversions.h"
#include "stack/ms_device_walk.h"
#include "stack/ms_stack.h"

namespace {

// Maps between names and addresses through three separate sources: the settings record, the
// remembered classic devices of the Windows search, and the shell items in the registry. Apart
// from the settings lookup, each function scans its source in order and stops at the first match;
// names are compared exactly, case included. The registry functions do not need the stack loaded.
// FindShellItem reads and checks an entry completely before its callback sees it, so the callbacks
// only compare and copy.
constexpr WCHAR kShellNameSpace[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace";
constexpr WCHAR kClsidPrefix[] = u"CLSID\\";
constexpr WCHAR kAddressValue[] = u"ZelAddr";
constexpr DWORD kSubkeyChars = 255;       // 254 and the NUL
constexpr DWORD kDisplayNameBytes = 508;  // 254 characters
constexpr DWORD kAddressBytes = 8;

// Cuts at 247 characters and always terminates; the destination must have room for MS_NAME_CHARS.
void CopyName(std::u16string_view from, LPWSTR to) {
  const size_t n = std::min(from.size(), MS_NAME_CHARS - 1);
  std::memcpy(to, from.data(), n * sizeof(WCHAR));
  to[n] = 0;
}

// The view points into the record, so it is good only while that record lives and is unchanged.
std::u16string_view RecordName(const BLUETOOTH_DEVICE_INFO& info) {
  return {info.szName, zel::text::BoundedLength(info.szName, BLUETOOTH_MAX_NAME_SIZE)};
}

// One shell item: its display name and the address its "ZelAddr" holds (8 bytes, as binary
// or as the REG_QWORD the shell-item registration writes), when both are sound.
struct ShellItem {
  // Points into a buffer local to FindShellItem's loop, so a callback has to copy the name before
  // it returns.
  std::u16string_view displayName;
  BD_ADDR bda;
};

// Calls match for the items in enumeration order until it answers true; true then.
bool FindShellItem(const std::function<bool(const ShellItem&)>& match) {
  const REGSAM access = KEY_READ | (IsWow64() ? KEY_WOW64_64KEY : 0);
  HKEY nameSpace = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellNameSpace, 0, access, &nameSpace) != ERROR_SUCCESS) return false;
  bool found = false;
  WCHAR subkey[kSubkeyChars];
  for (DWORD i = 0; !found && RegEnumKeyW(nameSpace, i, subkey, kSubkeyChars) == ERROR_SUCCESS; ++i) {
    const std::u16string path = std::u16string(kClsidPrefix) + subkey;
    HKEY item = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, access, &item) != ERROR_SUCCESS) continue;
    WCHAR display[kDisplayNameBytes / sizeof(WCHAR) + 1] = {};
    BYTE address[kAddressBytes] = {};
    DWORD displayBytes = kDisplayNameBytes;
    DWORD addressBytes = sizeof address;
    DWORD type = REG_NONE;
    const bool sound =
        RegQueryValueExW(item, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(display), &displayBytes) ==
            ERROR_SUCCESS &&
        RegQueryValueExW(item, kAddressValue, nullptr, &type, address, &addressBytes) == ERROR_SUCCESS &&
        (type == REG_BINARY || type == REG_QWORD) && addressBytes == kAddressBytes;
    RegCloseKey(item);
    if (!sound) continue;
    ShellItem shellItem{display, {}};
    BLUETOOTH_ADDRESS windowsAddress{};
    std::memcpy(&windowsAddress.ullLong, address, kAddressBytes);
    BthAddrToBDA(shellItem.bda, &windowsAddress);
    found = match(shellItem);
  }
  RegCloseKey(nameSpace);
  return found;
}

}  // namespace

BOOL MSGetDeviceName(const BD_ADDR bda, BD_NAME bdn) {
  // Emptied first, so a failed read leaves an empty name and the answer 0.
  bdn[0] = 0;
  const WString key = zel::config::FormatDeviceAddress(bda);
  CBTDevCfg record(key.c_str());
  if (record.Read() == ERROR_SUCCESS) {
    const size_t n = zel::text::BoundedLength(record.m_szName, BD_NAME_LEN - 1);
    std::memcpy(bdn, record.m_szName, n);
    bdn[n] = 0;
  }
  return bdn[0] != 0 ? 1 : 0;
}

BOOL MsGetBdaByName(LPCWSTR name, BD_ADDR pBda) {
  if (!MsStackLoaded() || name == nullptr) return 0;
  bool found = false;
  MsDeviceCategories remembered;
  remembered.remembered = TRUE;
  MsWalkClassicDevices(remembered, [&](const BLUETOOTH_DEVICE_INFO& info) {
    // Set anew for each record; since the walk stops on a match, the last value tells whether one
    // was found. pBda is written only on a match.
    found = RecordName(info) == std::u16string_view(name);
    if (found) BthAddrToBDA(pBda, &info.Address);
    return !found;
  });
  return found ? 1 : 0;
}

BOOL MsGetNameByBda(const BD_ADDR pBda, LPWSTR name) {
  if (!MsStackLoaded()) return 0;
  BLUETOOTH_ADDRESS wanted;
  // Converted once up front, so each record needs only a comparison of two 64-bit numbers.
  BDAToBthAddr(&wanted, pBda);
  bool found = false;
  MsDeviceCategories remembered;
  remembered.remembered = TRUE;
  MsWalkClassicDevices(remembered, [&](const BLUETOOTH_DEVICE_INFO& info) {
    found = info.Address.ullLong == wanted.ullLong;
    if (found) CopyName(RecordName(info), name);
    return !found;
  });
  return found ? 1 : 0;
}

BOOL MsGetBdaByNameReg(LPCWSTR name, BD_ADDR pBda) {
  if (name == nullptr) return 0;
  return FindShellItem([&](const ShellItem& item) {
           if (item.displayName != std::u16string_view(name)) return false;
           // With a null output the call still tells whether an item of that name exists.
           if (pBda != nullptr) std::memcpy(pBda, item.bda, BD_ADDR_LEN);
           return true;
         })
             ? 1
             : 0;
}

BOOL MsGetNameByBdaReg(const BD_ADDR pBda, LPWSTR name) {
  return FindShellItem([&](const ShellItem& item) {
           if (std::memcmp(item.bda, pBda, BD_ADDR_LEN) != 0) return false;
           if (name != nullptr) CopyName(item.displayName, name);
           return true;
         })
             ? 1
             : 0;
}
