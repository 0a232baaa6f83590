// Deletion of whole device records: the machine record, a user's record, all user records.
#pragma once

#include "platform/base/win_types.h"

DWORD DeleteMachineDeviceKey(const BYTE* pbAddress);
DWORD DeleteUserDeviceKey(const BYTE* pbAddress);
bool DeleteUserDevicesKey();
