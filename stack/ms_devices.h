// Walking the devices of the Windows stack for the adapter's callers: remembered or paired
// ones (low-energy devices first on Windows 6.2 and later), every address, the paired count.
#pragma once

#include "stack/ms_types.h"

// Called per device; 0 ends the current walk (the low-energy one, or the classic one). The
// class of a low-energy device is zero; its name is the friendly name in the ANSI code page,
// a classic device's name is UTF-8.
using tMS_DEVICE_CB = int (*)(void* userData, BD_ADDR bda, DEV_CLASS dev_class, BD_NAME name);

void MSEnumRememberedDevices(tMS_DEVICE_CB fCallback, void* userData);
void MSEnumAuthenticatedDevices(tMS_DEVICE_CB fCallback, void* userData);
// Every classic device the stack knows, in a C run-time array the caller frees; null with a
// count of 0 when not loaded, when there is none or when memory runs out.
BD_ADDR* MSGetAllDeviceAddresses(DWORD* pCount);
DWORD MSPairedDevicesCount();
