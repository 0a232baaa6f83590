// Remote access (RAS): the dial-up connections that are up, notification when one of them
// ends, and the texts of the RAS error numbers. Connections are made by the dialer's layers;
// tests and the simulated modem add and end them through the zel::ras calls.
#pragma once

#include <string>

#include "platform/base/win_types.h"

struct HRASCONN__;
using HRASCONN = HRASCONN__*;

inline constexpr size_t RAS_MaxEntryName = 256;
inline constexpr size_t RAS_MaxDeviceType = 16;
inline constexpr size_t RAS_MaxDeviceName = 128;

// The RAS error numbers run from RASBASE to RASBASEEND.
inline constexpr DWORD RASBASE = 600;
inline constexpr DWORD RASBASEEND = 868;
inline constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
inline constexpr DWORD ERROR_INVALID_SIZE = 632;

// RasConnectionNotificationW flags.
inline constexpr DWORD RASCN_Connection = 0x00000001;
inline constexpr DWORD RASCN_Disconnection = 0x00000002;

struct RAS_LUID {
  DWORD LowPart;
  LONG HighPart;
};

#pragma pack(push, 4)
struct RASCONNW {
  DWORD dwSize;
  HRASCONN hrasconn;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szPhonebook[MAX_PATH];
  DWORD dwSubEntry;
  GUID guidEntry;
  DWORD dwFlags;
  RAS_LUID luid;
  GUID guidCorrelationId;
};
#pragma pack(pop)
static_assert(sizeof(RASCONNW) == 1388);

// lprasconn[0].dwSize must be sizeof(RASCONNW) (ERROR_INVALID_SIZE otherwise). *lpcb is the
// buffer's size in bytes; when the connections do not fit: ERROR_BUFFER_TOO_SMALL with the size
// needed in *lpcb and the count in *lpcConnections. Connections are listed oldest first.
DWORD RasEnumConnectionsW(RASCONNW* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections);
// Signals hEvent when the connection ends (RASCN_Disconnection); RASCN_Connection asks for
// nothing more on a connection that is already up. ERROR_INVALID_HANDLE for a connection
// that is not up, ERROR_INVALID_PARAMETER without an event or flags.
DWORD RasConnectionNotificationW(HRASCONN hrasconn, HANDLE hEvent, DWORD dwFlags);
// The text of a RAS error number (RASBASE to RASBASEEND), cut to cBufSize - 1 characters;
// ERROR_INVALID_PARAMETER for another number, no buffer or no room.
DWORD RasGetErrorStringW(UINT uErrorValue, LPWSTR lpszErrorString, DWORD cBufSize);

namespace zel::ras {

// A connection of the phone-book entry comes up (entry and device names are cut to their
// fields); its handle. The line it holds (a port handle, or null) is closed when it ends.
HRASCONN AddConnection(const std::u16string& entryName, const std::u16string& deviceName = u"",
                       HANDLE line = nullptr);
// It ends: its line is closed and every event registered for it is signalled. False when it
// was not up.
bool EndConnection(HRASCONN connection);
// The device name of a connection that is up; false when it is not.
bool ConnectionDevice(HRASCONN connection, std::u16string* deviceName);
// No connections and no registrations (tests).
void ResetConnections();

}  // namespace zel::ras
