// The local radio through the adapter: its address, name, class, manufacturer and versions,
// the remote versions the radio has read, and the API version test.
#pragma once

#include "stack/ms_types.h"

// 1 with the radio's address in bda (when not null); not loaded: 0 with the last error 31.
BOOL MSReadLocalBDA(BD_ADDR bda);
// Win32 error; the name in the ANSI code page, always NUL-terminated within 248 bytes.
DWORD MSReadLocalDeviceName(BD_NAME pLocalName);
// The class of the last successful read on any thread; the buffer belongs to the calling thread.
BYTE* MSReadDeviceClass();
UINT16 MSGetDeviceMfgId();
// 1 when the record was filled.
BOOL MSGetLocalDeviceVersionInfo(tDEV_VER_INFO* pDevVerInfo);
// Fills the LMP fields and the manufacturer only.
BOOL MSGetRemoteDeviceVersionInfo(const BD_ADDR bda, tDEV_VER_INFO* pDevVerInfo);
BOOL MSBluetoothIsVersionAvailable(UCHAR MajorVersion, UCHAR MinorVersion);
