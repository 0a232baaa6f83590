// Questions about one service of a device, answered from its merged service list.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

// Serial port names are scanned with this resource string ("COM%d").
inline constexpr UINT IDS_APPS_SERIAL_PORT_FORMAT = 11113;
inline constexpr int APPS_SERIAL_PORT_MAX = 255;

// Services are matched by their 16-bit class and, when pszName is given, their exact name.
// LAN access and the network services not connected by their record ask the service state.
BOOL ZELAPPS_IsServiceConnected(const BD_ADDR bda, WORD wUuid, const char* pszName);
BOOL ZELAPPS_GetServiceInfo(const BD_ADDR bda, WORD wUuid, const char* pszName, tBT_SERVICE_INFO* pInfo);
// The class of the first connected service; pwUuid may be null.
BOOL ZELAPPS_GetConnectedServiceUuid(const BD_ADDR bda, WORD* pwUuid);
BOOL ZELAPPS_GetServiceName(const BD_ADDR bda, WORD wUuid, WString& strName);
// The name (UTF-8, cut to cbName bytes) of the serial port service whose connection data names
// COM port nPort (0 to 255); pszName is emptied first.
BOOL ZELAPPS_GetSerialServiceName(const BD_ADDR bda, int nPort, char* pszName, size_t cbName);

namespace orvapiM {
// "%d" conversion of the scan format applied to text: the literal text before it must match,
// then an optionally signed decimal number. False when the format has no single "%d".
bool ScanPortNumber(const WString& strFormat, const char* pszText, int* pnPort);
}  // namespace orvapiM
