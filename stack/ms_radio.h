// The adapter's radio functions: is the Windows stack there, is a radio up, the radio search
// for callers that walk it themselves, and the radio handle for device I/O.
#pragma once

#include "platform/bluetooth/bluetooth_api.h"
#include "stack/ms_types.h"

// 1 when an RFCOMM socket of the Bluetooth family can be opened; 0 when not loaded.
BOOL MSIsStackInstalled();
// 1 when a radio is found; not loaded: 0 with the last error 31.
BOOL MSIsRadioUp();
// *h is set to the invalid handle first; the caller closes the radio and the search.
HBLUETOOTH_RADIO_FIND MSBluetoothFindFirstRadio(HANDLE* h);
void MsBluetoothFindRadioClose(HBLUETOOTH_RADIO_FIND hf);
// The first radio's handle, owned by the caller; the invalid handle when not loaded or none.
HANDLE MSGetDriverHandle();
