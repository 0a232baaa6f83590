// SetupDiGetDeviceInstanceIdA: the wide instance id converted through the ANSI code page.
#pragma once

#include "platform/setupapi/setupapi.h"

// In bytes with the NUL; the size rules of the wide form.
BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, LPSTR deviceInstanceId,
                                 DWORD deviceInstanceIdSize, LPDWORD requiredSize);
