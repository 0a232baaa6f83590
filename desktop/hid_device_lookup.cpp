// QueryDeviceRecordValue over the HIDClass device nodes and their hardware keys. The search
// key lives in the call: lookups on several threads do not meet.
#include "desktop/hid_device_lookup.h"

#include <cstring>

#include "core/bt_utils.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/device_reg_key.h"
#include "platform/setupapi/hid_nodes.h"
#include "platform/setupapi/setupapi.h"

namespace {

struct HidSearchKey {
  BD_ADDR bdAddr;  // all ones: any device
  DWORD dwUsage;   // HID_LOOKUP_ANY_USAGE: any
  BOOL fFound;
};

bool WantsAny(const HidSearchKey& key) {
  for (BYTE b : key.bdAddr)
    if (b != 0xFF) return false;
  return true;
}

// The device counts with a six-byte "BDAddr" (the wanted one unless any is wanted) and, with
// a usage filter, a 32-bit "Usage" equal to it.
bool Counts(HKEY hKey, const HidSearchKey& search) {
  BYTE address[BD_ADDR_LEN + 1];
  DWORD type = 0, size = sizeof address;
  if (RegQueryValueExW(hKey, u"BDAddr", nullptr, &type, address, &size) != ERROR_SUCCESS || type != REG_BINARY ||
      size != BD_ADDR_LEN)
    return false;
  if (!WantsAny(search) && std::memcmp(address, search.bdAddr, BD_ADDR_LEN) != 0) return false;
  if (search.dwUsage == HID_LOOKUP_ANY_USAGE) return true;
  DWORD usage = 0;
  size = sizeof usage;
  return RegQueryValueExW(hKey, u"Usage", nullptr, &type, reinterpret_cast<BYTE*>(&usage), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof usage && usage == search.dwUsage;
}

void WalkHidClass(HidSearchKey& search) {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_HIDCLASS, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD index = 0; !search.fFound && SetupDiEnumDeviceInfo(set, index, &data); ++index) {
    const HKEY hKey = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (hKey == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) continue;
    search.fFound = Counts(hKey, search) ? TRUE : FALSE;
    RegCloseKey(hKey);
  }
  SetupDiDestroyDeviceInfoList(set);
}

}  // namespace

BOOL QueryDeviceRecordValue(const BYTE* pbAddress) {
  // Older platforms are walked through their configuration manager, which is not offered.
  if (CBtUtils::GetPlatformType() < PLATFORM_WIN2000) return FALSE;
  HidSearchKey search{};
  std::memset(search.bdAddr, 0xFF, BD_ADDR_LEN);
  if (pbAddress != nullptr) std::memcpy(search.bdAddr, pbAddress, BD_ADDR_LEN);
  search.dwUsage = HID_LOOKUP_ANY_USAGE;
  WalkHidClass(search);
  return search.fFound;
}
