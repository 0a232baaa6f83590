// The apps bridge's GAP calls on the application object's SDK object: link and service states
// by 16-bit service class, statistics, active connections, and whether a device is connected.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

// The SDK's GapGetServiceState for the class's GUID; its result. pdwHandle may be null.
OrvRc ZELAPPS_GapGetServiceState(const BD_ADDR bda, WORD wUuid, const char* pszServiceName, DWORD* pdwState,
                                 DWORD* pdwHandle);
// The SDK's GapGetApplicationState; pszConnectionData (ORV_CONNECTION_DATA_LEN bytes) may be null.
OrvRc ZELAPPS_GapGetApplicationState(const BD_ADDR bda, WORD wUuid, const char* pszServiceName, DWORD* pdwState,
                                     char* pszConnectionData);
OrvRc ZELAPPS_GapGetConnectionStats(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                    tBT_CONN_STATS* pStats, DWORD dwCount);
OrvRc ZELAPPS_GapGetActiveConnections(DWORD* pdwCount, DWORD dwMax, tBT_CONNECTION_INFO* pConnections);
// One of at most ORV_MAX_SERVICE_RECORDS active connections is with the device.
BOOL ZELAPPS_IsDeviceConnected(const BD_ADDR bda);
