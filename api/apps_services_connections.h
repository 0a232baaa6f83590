// Lookups in the user's connection entries by device address and service class.
#pragma once

#include "platform/base/win_types.h"

// The name of the last entry of the device whose application class is wUuid, LAN access and
// network access counting as one class, group network and PAN user as another.
BOOL ZELAPPS_FindConnectionName(const BYTE* pbAddress, WORD wUuid, WString& strName);
// The COM port of the first entry of the device named szName; -1 when there is none or its
// service has no COM port.
LONG ZELAPPS_GetConnectionComPort(const BYTE* pbAddress, LPCWSTR szName);
BOOL ZELAPPS_HasConnectionEntry(const BYTE* pbAddress);
