// One remote device through the adapter: its record (flags, class, name), the identity the
// public API shows (classic or low-energy), low-energy tests, connection and pairing state,
// and the record changes (unbond, name resolution, local name).
#pragma once

#include "platform/oleaut/bstr.h"
#include "stack/ms_types.h"

// 1 when the device is known. Every non-null output is set to 0 (null for the name) first; the
// name is a system string the caller frees.
BOOL MSGetDeviceInfo(const BD_ADDR bda, BOOL* pConnected, BOOL* pAuthenticated, BOOL* pRemembered,
                     ULONG* pClassofDevice, BSTR* pDeviceName);
// 1 when found: a low-energy device (Windows 6.2 and later) gives its friendly name (ANSI code
// page) and leaves bdc alone; a classic device found by the Winsock name space gives its class
// and UTF-8 name. Each step is printed to the debugger.
BOOL MsGetDeviceInfo(const BD_ADDR bda, DEV_CLASS bdc, BD_NAME bdn);
// 1 when a present low-energy device interface carries the address.
BOOL MsIsLeDevice(const BD_ADDR bda);
// 1 when a present device interface of the class guid carries the address in its path.
BOOL IsBleServiceSupported(const BD_ADDR bda, const GUID& guid);
// The connected flag from the first radio that knows the device; 0 when not loaded or none.
UINT8 MS_IsAclConnectionUp(const BD_ADDR remote_bda);
// Win32 errors: 0 (yes, and for any low-energy device), 1244 (no), 31 when not loaded, or the
// error of reading the device information.
DWORD MSIsAutenicated(const BD_ADDR bd_addr);
DWORD MSIsRemembered(const BD_ADDR bd_addr);
// 1 on success.
BOOL MSUnbond(const BD_ADDR bda);
BOOL MSResolveName(const BD_ADDR rem_bda);
// The name is cut to 247 characters.
BOOL MSSetRemoteDeviceName(const BD_ADDR rem_bda, LPCWSTR szName);
