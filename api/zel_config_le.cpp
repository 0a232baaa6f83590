// ZELConfig's low-energy members: GATT, proximity rights, Find-Me and the battery level.
#include <mutex>

#include "api/zel_apps_alert.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/bt_utils.h"
#include "core/package_library_path.h"
#include "core/trace.h"
#include "package/le_api/le_api.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/ui/message_box.h"

namespace orvapiM {
namespace {
constexpr WCHAR kBatteryLibraryFile[] = u"zelleapi.dll";
constexpr GUID kBatteryService = {0x0000180F, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr GUID kBatteryLevel = {0x00002A19, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr std::uint32_t kBatteryUnavailable = ERROR_INTERNAL_ERROR;

// The module-wide battery read: one at a time, so that two instances on two threads do not
// deregister each other's handle.
struct BatteryRead {
  std::mutex lock;
  ULONGLONG handle = ZEL_GATT_NO_REGISTRATION;
  ULONGLONG address = 0;
  std::uint32_t level = 0;
};
BatteryRead& TheBatteryRead() {
  static BatteryRead read;
  return read;
}
}  // namespace

bool ZELConfig::IsGATT() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  return CBtUtils::IsGATT(bda) != FALSE;
}

bool ZELConfig::IsProximityLockAllowed() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  BOOL lock = FALSE, unlock = FALSE;
  CBtUtils::GetProximityLockState(bda, CBtUtils::IsGATT(bda), &lock, &unlock);
  return lock != FALSE;
}

bool ZELConfig::IsProximityUnlockAllowed() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  BOOL lock = FALSE, unlock = FALSE;
  CBtUtils::GetProximityLockState(bda, CBtUtils::IsGATT(bda), &lock, &unlock);
  return unlock != FALSE;
}

bool ZELConfig::IsFindMeSupported() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  return CBtUtils::IsFindMeSupported(bda) != FALSE;
}

bool ZELConfig::SendFindMeAlert() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  if (ZELAPPS_Alert(bda) == 0) return true;
  MessageBoxW(nullptr, u"Alert does not work!", u"Find me device", MB_ICONERROR);
  return false;
}

std::uint32_t ZELConfig::ProxGetBatteryLevel() {
  BatteryRead& read = TheBatteryRead();
  std::lock_guard<std::mutex> hold(read.lock);
  read.address = m_state->m_myBDA.load();
  read.level = 0;
  const PackageLibraryPath path = FindPackageLibrary(kBatteryLibraryFile, PackageFolder::InstallDir);
  HMODULE library = LoadLibraryW(path.path.c_str());
  auto reg = library ? reinterpret_cast<PFN_ZelGattRegister>(GetProcAddress(library, ZEL_GATT_REGISTER_EXPORT)) : nullptr;
  auto readValue = library ? reinterpret_cast<PFN_ZelGattReadCharacteristic>(
                                 GetProcAddress(library, ZEL_GATT_READ_CHARACTERISTIC_EXPORT))
                           : nullptr;
  auto deregister =
      library ? reinterpret_cast<PFN_ZelGattDeregister>(GetProcAddress(library, ZEL_GATT_DEREGISTER_EXPORT)) : nullptr;
  if (!reg || !readValue || !deregister || reg(&read.address, &read.handle) != 0) {
    ZelTrace("ProxGetBatteryLevel: Could not register GATT");
    read.handle = ZEL_GATT_NO_REGISTRATION;
    if (library) FreeLibrary(library);
    return kBatteryUnavailable;
  }
  ZelTrace("ProxGetBatteryLevel: Registered GATT");
  ZEL_GATT_VALUE value{};
  const DWORD rc = readValue(read.handle, &read.address, &kBatteryService, 0, &kBatteryLevel, 0, 0, &value);
  ZelTrace("ProxGetBatteryLevel - dwRet = %d", static_cast<int>(rc));
  deregister(read.handle);
  read.handle = ZEL_GATT_NO_REGISTRATION;
  FreeLibrary(library);
  if (rc != 0) {
    ZelTrace("ProxGetBatteryLevel: Read GATT characteristics FAILED");
    return kBatteryUnavailable;
  }
  if (value.usLength >= 1) read.level = value.data[0];
  read.address = 0;
  ZelTrace("ProxGetBatteryLevel - Battery level = %d", static_cast<int>(read.level));
  return read.level;
}

}  // namespace orvapiM
