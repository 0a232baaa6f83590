// Remote services over msStack: at most 32 are listed per device.
#include "stack/ms_services.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "stack/ms_first_radio.h"
#include "stack/ms_stack.h"

namespace {

// Lists into a local list of 32; copies what fits the caller's capacity and reports the full
// count (0 on error).
DWORD GetRemoteServices(const BLUETOOTH_DEVICE_INFO* bdi, DWORD* pCount, GUID* pGUIDs) {
  GUID listed[MS_MAX_REMOTE_SERVICES];
  DWORD count = MS_MAX_REMOTE_SERVICES;
  const DWORD rc = msStack.pEnumerateInstalledServices(nullptr, bdi, &count, listed);
  if (rc != ERROR_SUCCESS) {
    if (pCount != nullptr) *pCount = 0;
    return rc;
  }
  if (pCount != nullptr && pGUIDs != nullptr)
    for (DWORD i = 0; i < count && i < *pCount; ++i) pGUIDs[i] = listed[i];
  if (pCount != nullptr) *pCount = count;
  return rc;
}

// The device's services (record with the address only), with the last error set to the
// listing's result; ERROR_GEN_FAILURE when not loaded.
DWORD ListServices(const BD_ADDR bd_addr, DWORD* pCount, GUID* pGUIDs) {
  const DWORD rc = [&] {
    if (!MsStackLoaded()) return ERROR_GEN_FAILURE;
    BLUETOOTH_DEVICE_INFO info;
    MsInitDeviceInfo(bd_addr, &info);
    return GetRemoteServices(&info, pCount, pGUIDs);
  }();
  SetLastError(rc);
  return rc;
}

// count may exceed what was copied; only the copied ones are looked at.
bool Listed(const GUID* guid, const GUID* listed, DWORD count) {
  if (guid == nullptr) return false;
  for (DWORD i = 0; i < count && i < MS_MAX_REMOTE_SERVICES; ++i)
    if (listed[i] == *guid) return true;
  return false;
}

}  // namespace

BOOL MSGetInstalledServices(const BD_ADDR bd_addr, GUID* pGUIDs, DWORD* pCount) {
  return ListServices(bd_addr, pCount, pGUIDs) == ERROR_SUCCESS ? 1 : 0;
}

BOOL MSIsRemoteServiceEnabled(const BD_ADDR bd_addr, const GUID* pguid) {
  GUID listed[MS_MAX_REMOTE_SERVICES];
  DWORD count = MS_MAX_REMOTE_SERVICES;
  if (ListServices(bd_addr, &count, listed) != ERROR_SUCCESS) return 0;
  return Listed(pguid, listed, count) ? 1 : 0;
}

DWORD MSAreRemoteServicesEnabled(const BD_ADDR bd_addr, const GUID* pguid1, const GUID* pguid2, const GUID* pguid3) {
  GUID listed[MS_MAX_REMOTE_SERVICES];
  DWORD count = MS_MAX_REMOTE_SERVICES;
  if (ListServices(bd_addr, &count, listed) != ERROR_SUCCESS) return 0;
  return (Listed(pguid1, listed, count) ? 1u : 0u) | (Listed(pguid2, listed, count) ? 2u : 0u) |
         (Listed(pguid3, listed, count) ? 4u : 0u);
}

DWORD MSEnableRemoteService(const BD_ADDR bd_addr, const GUID* pguid, BOOL enable) {
  if (!MsStackLoaded()) return ERROR_GEN_FAILURE;
  BLUETOOTH_DEVICE_INFO info;
  MsGetDeviceInfoOnFirstRadio(bd_addr, &info);  // a failure leaves the address-only record
  return msStack.pSetServiceState(nullptr, &info, pguid, enable != 0 ? BLUETOOTH_SERVICE_ENABLE : BLUETOOTH_SERVICE_DISABLE);
}
