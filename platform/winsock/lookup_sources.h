// What a lookup returns, gathered from the simulated world at WSALookupServiceBeginW: the
// devices the stack knows or an inquiry finds, or a device's matching SDP records, with the
// stack's caches and the scripted delay.
#pragma once

#include "platform/winsock/winsock_state.h"

namespace zel::winsock {

// 0, or the Winsock error the lookup fails with.
int GatherDevices(DWORD controlFlags, LookupObject& lookup);
int GatherRecords(const GUID& serviceClass, BTH_ADDR device, DWORD controlFlags, LookupObject& lookup);

}  // namespace zel::winsock
