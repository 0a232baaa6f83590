// Laying out one lookup result in the caller's buffer: the WSAQUERYSETW first, then what its
// pointers reach (name, class GUID, addresses, blob), each at an 8-byte boundary.
#pragma once

#include "platform/winsock/winsock_state.h"

namespace zel::winsock {

// Bytes the result needs. With a buffer of at least that size, writes it there.
size_t WriteDeviceResult(const DeviceResult& device, sim::Address radioAddress, DWORD returnFlags,
                         BYTE* buffer);
size_t WriteRecordResult(const sim::SdpBytes& record, DWORD returnFlags, BYTE* buffer);

}  // namespace zel::winsock
