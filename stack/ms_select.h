// Choosing a device with the Windows device-selection dialog: authenticated, remembered and
// unknown devices, the services page skipped, one device, optionally narrowed by a filter.
#pragma once

#include "platform/bluetooth/bluetooth_api.h"
#include "stack/ms_types.h"

// The filter: nonzero offers the device. name is UTF-8.
using tMS_SELECT_DEVICE_CB = BOOL (*)(void* pvParam, BD_ADDR bda, DEV_CLASS dc, BD_NAME name);

// 1 when a device was chosen: its address, class and name (ANSI code page) go to the non-null
// outputs.
BOOL MSSelectDevice(HWND hwnd, void* pvParam, tMS_SELECT_DEVICE_CB pfnDeviceCallback, BD_ADDR bda, DEV_CLASS dc,
                    BD_NAME bdn);
// The dialog's filter callback: pvParam is the selection's context, which holds the caller's
// value and filter.
BOOL MSSelectDeviceCallback(LPVOID pvParam, const BLUETOOTH_DEVICE_INFO* pDevice);
