// Deletion of device records with all their subkeys (cached services included).
#include "config/device_keys.h"

#include "config/device_address.h"
#include "config/settings_helpers.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"

using namespace zel::config;

namespace {
// Deletes device records by turning the address into a key name and passing it to
// DeleteCfgKeyTree; the machine and user functions differ only in the root they give.
DWORD DeleteDeviceKey(const BYTE* pbAddress, HKEY hRoot) {
  if (pbAddress == nullptr) return ERROR_INVALID_PARAMETER;
  return DeleteCfgKeyTree(FormatDeviceAddress(pbAddress).c_str(), kDevicesKeyPath, hRoot, KEY_WRITE);
}
}  // namespace

DWORD DeleteMachineDeviceKey(const BYTE* pbAddress) { return DeleteDeviceKey(pbAddress, HKEY_LOCAL_MACHINE); }

DWORD DeleteUserDeviceKey(const BYTE* pbAddress) { return DeleteDeviceKey(pbAddress, HKEY_CURRENT_USER); }

// Parent and leaf together spell kDevicesKeyPath, so a change to that path must be made here too.
bool DeleteUserDevicesKey() {
  return DeleteCfgKeyTree(u"Devices", u"Software\\Veltrix\\BTConfig", HKEY_CURRENT_USER, KEY_WRITE) == ERROR_SUCCESS;
}
