// The ANSI form of the device property read: the wide property converted with the ANSI code
// page, with the same size rules in bytes of the converted text.
#pragma once

#include "platform/setupapi/setupapi.h"

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       LPDWORD propertyRegDataType, LPBYTE propertyBuffer, DWORD propertyBufferSize,
                                       LPDWORD requiredSize);
