// The requests to the package's radio-support and installation services: one named-pipe
// exchange each (an 80-byte request, a 400-byte reply), and the installer library's question
// whether a driver is installed. Each answers a flag; pipe failures are only the false result.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

inline constexpr char ZEL_RSUPPORT_SERVICE_PIPE[] = "\\\\.\\pipe\\ZelRSupportServicePipe";
inline constexpr char ZEL_INSTALL_SERVICE_PIPE[] = "\\\\.\\pipe\\142CDF96-10CC-483c-A516-3E9057526912";
inline constexpr DWORD kServiceRequestBytes = 80;
inline constexpr DWORD kServiceReplyBytes = 400;
inline constexpr DWORD kRawRssiRequestBytes = 7;
// What *phr holds when the radio-support service cannot be reached.
inline constexpr DWORD kServicePipeFailure = 774;
// Moves the device-center program's connection to the Bluetooth port.
inline constexpr BYTE kInstallControlActiveSyncPort = 197;

BOOL BTInsServiceRadioOnOff(BOOL fEnable);
BOOL BTInsServiceRadioOnOff(BOOL fEnable, DWORD* phr);
BOOL BTInsIsRadioOn();
BOOL BTInsServiceControl(BYTE ControlId, BYTE nPort);
BOOL BTInsServiceControl(BYTE ControlId, BYTE b, const BYTE* bda, const BYTE* bda2);
BOOL BTInsServiceControl(BYTE ControlId, const BYTE* bda);
BOOL BTInsServiceControl(BYTE ControlId, BYTE data, BYTE* pResult);
BOOL BTInsGetRawRSSI(const BYTE* bdaRemote, BYTE* pRSSI);
BOOL DoInstall(LPVOID inbuf, DWORD cbInbuf, LPVOID outbuf, DWORD cbOutpbuf);
// "YAXO_IsDeviceInstalled" of the installer library "YAXO_INS.dll"; FALSE without it.
BOOL BTSC_IsDeviceInstalled(LPCSTR szDriverID);
