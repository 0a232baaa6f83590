// Device walks: low-energy devices from SetupAPI, classic ones from the device search.
#include "stack/ms_devices.h"

#include <cstdlib>
#include <cstring>

#include "platform/setupapi/setupapi_narrow.h"
#include "stack/ms_conversions.h"
#include "stack/ms_device_walk.h"
#include "stack/ms_le_devices.h"
#include "stack/ms_stack.h"

namespace {

// Feeds low-energy nodes from SetupAPI and classic records from the device search into one
// callback, and builds an address array and a paired count from the classic search alone. The two
// public enumerators differ only in the category they set, and that category reaches just the
// classic walk. When IsWin8() holds, the low-energy walk runs first; a callback answer of 0 there
// does not keep the classic walk from starting. Nothing merges the two walks, so an address known
// to both is reported by both.
void WalkLeDevices(tMS_DEVICE_CB fCallback, void* userData) {
  const HDEVINFO set = MsOpenLeDeviceList();
  if (set == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &node); ++i) {
    BD_NAME name = {};
    char hardwareId[LE_HARDWARE_ID_BYTES + 1];
    BD_ADDR bda;
    // A node that lacks a readable friendly name or a parsable identifier is skipped, and the walk
    // goes on with the next one.
    if (!SetupDiGetDeviceRegistryPropertyA(set, &node, SPDRP_FRIENDLYNAME, nullptr, name, BD_NAME_LEN, nullptr) ||
        !MsReadLeHardwareId(set, &node, hardwareId) || !MsParseLeHardwareId(hardwareId, bda))
      continue;
    // Forces a terminator in case the property filled the whole buffer.
    name[BD_NAME_LEN - 1] = 0;
    DEV_CLASS devClass = {};
    if (fCallback(userData, bda, devClass, name) == 0) break;
  }
  SetupDiDestroyDeviceInfoList(set);
}

void EnumDevices(const MsDeviceCategories& categories, tMS_DEVICE_CB fCallback, void* userData) {
  if (!MsStackLoaded()) return;
  if (IsWin8()) WalkLeDevices(fCallback, userData);
  MsWalkClassicDevices(categories, [&](const BLUETOOTH_DEVICE_INFO& info) {
    BD_ADDR bda;
    DEV_CLASS devClass;
    BD_NAME name;
    BthAddrToBDA(bda, &info.Address);
    BthCodToDC(devClass, info.ulClassofDevice);
    MsDeviceNameToUtf8(info, name);
    return fCallback(userData, bda, devClass, name) != 0;
  });
}

}  // namespace

void MSEnumRememberedDevices(tMS_DEVICE_CB fCallback, void* userData) {
  MsDeviceCategories categories;
  categories.remembered = TRUE;
  EnumDevices(categories, fCallback, userData);
}

void MSEnumAuthenticatedDevices(tMS_DEVICE_CB fCallback, void* userData) {
  MsDeviceCategories categories;
  categories.authenticated = TRUE;
  EnumDevices(categories, fCallback, userData);
}

BD_ADDR* MSGetAllDeviceAddresses(DWORD* pCount) {
  *pCount = 0;
  if (!MsStackLoaded()) return nullptr;
  BD_ADDR* addresses = nullptr;
  DWORD count = 0;
  bool failed = false;
  MsDeviceCategories all{TRUE, TRUE, TRUE, TRUE};
  MsWalkClassicDevices(all, [&](const BLUETOOTH_DEVICE_INFO& info) {
    // The result is kept apart from addresses, because a failed realloc leaves the old block
    // allocated and it must still be freed below. The first call passes null and so acts as
    // malloc.
    auto* grown = static_cast<BD_ADDR*>(std::realloc(addresses, (count + 1) * sizeof(BD_ADDR)));
    if (grown == nullptr) {
      // A false answer alone looks like a normal end of the walk; the flag is what makes the
      // partial array be dropped.
      failed = true;
      return false;
    }
    addresses = grown;
    BthAddrToBDA(addresses[count++], &info.Address);
    return true;
  });
  if (failed) {
    std::free(addresses);
    return nullptr;
  }
  *pCount = count;
  return addresses;
}

DWORD MSPairedDevicesCount() {
  if (!MsStackLoaded()) return 0;
  DWORD count = 0;
  MsDeviceCategories paired;
  paired.authenticated = TRUE;
  MsWalkClassicDevices(paired, [&](const BLUETOOTH_DEVICE_INFO&) {
    ++count;
    return true;
  });
  return count;
}
