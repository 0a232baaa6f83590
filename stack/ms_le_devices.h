// Internal to the adapter: the present low-energy devices as SetupAPI lists them, each with the
// address parsed from its hardware identifier ("BTHLE\Dev_" and twelve hex digits).
#pragma once


#include "platform/setupapi/setupapi.h"
#include "stack/ms_types.h"

inline constexpr DWORD LE_HARDWARE_ID_BYTES = 30;

// Opens the list of present devices of the low-energy device interface class; INVALID_HANDLE_VALUE
// when it cannot be listed. The caller destroys it.
HDEVINFO MsOpenLeDeviceList();
// The address in the (ANSI) hardware identifier, most significant byte first; false when the
// identifier does not start with the pattern.
bool MsParseLeHardwareId(const char* hardwareId, BD_ADDR bda);
// Reads one node's ANSI hardware identifier (at most 30 bytes) into id; false when it cannot.
bool MsReadLeHardwareId(HDEVINFO set, SP_DEVINFO_DATA* node, char (&id)[LE_HARDWARE_ID_BYTES + 1]);
