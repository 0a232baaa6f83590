// Conversions between the adapter's data forms and the Windows ones: addresses (six bytes most
// significant first against the 64-bit Windows order) and classes of device (three bytes
// against a 32-bit integer). Plain byte moves, no validation.
#pragma once

#include "platform/base/win_types.h"
#include "platform/winsock/winsock.h"
#include "stack/ms_types.h"

// All 8 bytes zeroed, then byte k = bda[5 - k].
void BDAToBthAddr(BLUETOOTH_ADDRESS* btha, const BD_ADDR bda);
void BthAddrToBDA(BD_ADDR bda, const BLUETOOTH_ADDRESS* btha);
// The address field of a Bluetooth socket address.
void SockAddrToBDA(BD_ADDR bda, const SOCKADDR_BTH* sa);
// dc[0] = bits 23-16, dc[1] = bits 15-8, dc[2] = bits 7-0.
void BthCodToDC(DEV_CLASS dc, ULONG bthc);
// Bytes 2, 1 and 0 of *bthc from dc; byte 3 is left as it was.
void DCToBthCod(const DEV_CLASS dc, ULONG* bthc);
// The class of device the Winsock name space returns in a device's service class GUID (its
// first four bytes).
void ServClassToDC(DEV_CLASS dc, const GUID* lpGuid);
