// The device lookups that ZELConfig's members share: one device's record and the walk over
// the paired and remembered devices.
#include "api/zel_config_internal.h"

namespace orvapiM {

DWORD ReadDeviceInfo(BDAddress address, BLUETOOTH_DEVICE_INFO* info) {
  *info = BLUETOOTH_DEVICE_INFO{};
  info->dwSize = sizeof *info;
  info->Address.ullLong = address;
  return BluetoothGetDeviceInfo(nullptr, info);
}

void WalkPairedOrRememberedDevices(const std::function<bool(const BLUETOOTH_DEVICE_INFO&)>& visit) {
  BLUETOOTH_DEVICE_SEARCH_PARAMS search{};
  search.dwSize = sizeof search;
  search.fReturnAuthenticated = TRUE;
  search.fReturnRemembered = TRUE;
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  const HBLUETOOTH_DEVICE_FIND find = BluetoothFindFirstDevice(&search, &info);
  if (find == nullptr) return;
  while (visit(info) && BluetoothFindNextDevice(find, &info)) {
  }
  BluetoothFindDeviceClose(find);
}

}  // namespace orvapiM
