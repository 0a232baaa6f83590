// A device node's hardware key ("System\CurrentControlSet\Enum\<instance id>\Device
// Parameters"), which holds what its driver keeps, such as a modem's "PortName".
#pragma once

#include "platform/registry/registry.h"
#include "platform/setupapi/setupapi.h"

inline constexpr DWORD DICS_FLAG_GLOBAL = 0x00000001;
inline constexpr DWORD DIREG_DEV = 0x00000001;

// Only DICS_FLAG_GLOBAL and DIREG_DEV (ERROR_INVALID_FLAGS otherwise). INVALID_HANDLE_VALUE
// (as an HKEY) with the last error on failure; ERROR_FILE_NOT_FOUND when the node has no key.
HKEY SetupDiOpenDevRegKey(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD scope, DWORD hwProfile,
                          DWORD keyType, REGSAM samDesired);
