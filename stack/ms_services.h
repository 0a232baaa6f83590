// A remote device's installed services through the adapter: listing them, testing for some,
// and switching one on or off.
#pragma once

#include "stack/ms_types.h"

inline constexpr DWORD MS_MAX_REMOTE_SERVICES = 32;

// *pCount in: the capacity of pGUIDs; out: the number of services (which may exceed the
// capacity; only that many are copied). 1 when listed; the last error holds the result.
BOOL MSGetInstalledServices(const BD_ADDR bd_addr, GUID* pGUIDs, DWORD* pCount);
BOOL MSIsRemoteServiceEnabled(const BD_ADDR bd_addr, const GUID* pguid);
// Bit 0, 1, 2: pguid1, pguid2, pguid3 listed (a null GUID counts as not listed).
DWORD MSAreRemoteServicesEnabled(const BD_ADDR bd_addr, const GUID* pguid1, const GUID* pguid2, const GUID* pguid3);
// Win32 error; 31 when not loaded.
DWORD MSEnableRemoteService(const BD_ADDR bd_addr, const GUID* pguid, BOOL enable);
