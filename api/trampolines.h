// The native callbacks of an instance. Each is registered with the instance's index as its
// user data, takes the low 32 bits of it, finds the instance in the list and calls the member
// of the same name without "Ext"; an index that names no instance does nothing.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

namespace orvapiM {

void* IndexAsUserData(DWORD index);
DWORD IndexFromUserData(void* pUserData);

void HSPStateChangeCallbackExt(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, DWORD dwHandle,
                               OrvRc status);
void LocalServiceStateChangedCallbackExt(void* pUserData, tBT_SERVICE_INFO* pServiceInfo);
void VDPStatusChangeCallbackExt(void* pUserData, OrvRc status, BD_ADDR bda);
void MAPStatusCallbackExt(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, LONG lHandle, LONG lStatus);
void LAPStatusCallbackExt(void* pUserData, BD_ADDR bda, DEV_CLASS devClass, BD_NAME bdName, const GUID* pguidService,
                          WORD wComPort, OrvRc error);
void ActiveSyncStateCallbackExt(void* pUserData, BD_ADDR bda, DWORD dwState);
void VRResetConfigCallbackExt(void* pUserData);
// The dial-up notification thread's start: its parameter is the index.
DWORD DialupNotificationThreadProc(LPVOID parameter);

}  // namespace orvapiM
