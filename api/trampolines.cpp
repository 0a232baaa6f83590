// Every trampoline pins its instance for the length of the call.
#include "api/trampolines.h"

#include "api/instance_list.h"
#include "orvapiM/zel_config.h"

namespace orvapiM {

// Carries native callbacks to the right instance by passing an index, not a pointer, as user data.
// Each trampoline turns the index back, pins that entry of the shared list and forwards its
// arguments unchanged. A late callback therefore finds an emptied position instead of a destroyed
// object.
void* IndexAsUserData(DWORD index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)); }

// The inverse of IndexAsUserData: a DWORD index fits in a pointer, so the round trip loses
// nothing.
DWORD IndexFromUserData(void* pUserData) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(pUserData)); }

void HSPStateChangeCallbackExt(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, DWORD dwHandle,
                               OrvRc status) {
  // The pin lives to the end of the if statement, so it is held until the member returns.
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->HSPStateChangeCallback(bda, devClass, bdName, dwHandle, status);
}

void LocalServiceStateChangedCallbackExt(void* pUserData, tBT_SERVICE_INFO* pServiceInfo) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->LocalServiceStateChangedCallback(pServiceInfo);
}

void VDPStatusChangeCallbackExt(void* pUserData, OrvRc status, BD_ADDR bda) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->VDPStatusChangeCallback(status, bda);
}

void MAPStatusCallbackExt(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, LONG lHandle,
                          LONG lStatus) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->MAPStateChangeCallback(bda, devClass, bdName, lHandle, lStatus);
}

void LAPStatusCallbackExt(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, const GUID* pguidService,
                          WORD wComPort, OrvRc error) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->LapStateChangeCallback(bda, devClass, bdName, pguidService, wComPort, error);
}

void ActiveSyncStateCallbackExt(void* pUserData, BD_ADDR bda, DWORD dwState) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->ActiveSyncStateCallback(bda, dwState);
}

void VRResetConfigCallbackExt(void* pUserData) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->VRResetConfigCallback();
}

DWORD DialupNotificationThreadProc(LPVOID parameter) {
  // Held for the thread's whole run, so removing the instance from another thread waits until this
  // procedure returns.
  InstancePin pin = ConfigList().Pin(IndexFromUserData(parameter));
  return pin ? pin->DialupNotificationThreadProcInternal() : 0;
}

}  // namespace orvapiM
