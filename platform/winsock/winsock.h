// Winsock as the system uses it: the socket library's start and clean-up (reference counted
// per process), the Bluetooth address family with its RFCOMM stream socket bound to the
// simulated world's local radio, and addresses as text. The names are the Win32 ones, so this
// header cannot share a translation unit with <sys/socket.h>.
#pragma once

#include "platform/base/win_types.h"
#include "platform/winsock/winsock_error.h"

using SOCKET = UINT_PTR;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_BTH = 32;
inline constexpr int PF_BTH = AF_BTH;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int BTHPROTO_RFCOMM = 0x0003;
inline constexpr int BTHPROTO_L2CAP = 0x0100;

// RFCOMM server channels; BT_PORT_ANY in a bind asks for the next free one.
inline constexpr ULONG BT_PORT_ANY = 0xFFFFFFFFu;
inline constexpr ULONG BT_PORT_MIN = 1;
inline constexpr ULONG BT_PORT_MAX_RFCOMM = 30;

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

// The 64-bit layout.
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

struct SOCKADDR {
  USHORT sa_family;
  CHAR sa_data[14];
};
using PSOCKADDR = SOCKADDR*;
using LPSOCKADDR = SOCKADDR*;

#pragma pack(push, 1)
struct SOCKADDR_BTH {
  USHORT addressFamily;  // AF_BTH
  BTH_ADDR btAddr;  // 0 in a bind: the local radio
  GUID serviceClassId;
  ULONG port;  // RFCOMM channel; 0 or BT_PORT_ANY in a bind: any free one
};
#pragma pack(pop)
using PSOCKADDR_BTH = SOCKADDR_BTH*;
static_assert(sizeof(SOCKADDR_BTH) == 30);

struct WSAPROTOCOL_INFOW;
using LPWSAPROTOCOL_INFOW = WSAPROTOCOL_INFOW*;

// Versions 1.1 to 2.2: 0 and *data filled with min(requested, 2.2); every call needs its
// WSACleanup. WSAVERNOTSUPPORTED below 1.1, WSAEFAULT for a null data pointer (as results).
int WSAStartup(WORD versionRequested, LPWSADATA data);
// SOCKET_ERROR with WSANOTINITIALISED when no WSAStartup is outstanding. The last one closes
// every socket and lookup and withdraws the services this process published.
int WSACleanup();
int WSAGetLastError();  // the thread's last error, as GetLastError
void WSASetLastError(int error);

// Only (AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM): WSAEAFNOSUPPORT for another family or when the
// machine has no Bluetooth radio, WSAESOCKTNOSUPPORT, WSAEPROTONOSUPPORT.
SOCKET socket(int af, int type, int protocol);
// A SOCKADDR_BTH (namelen >= 30) with btAddr 0 or the radio's own address and port 0,
// BT_PORT_ANY or a free channel 1..30. WSAENETDOWN when the radio is off, WSAEADDRNOTAVAIL
// for another address, WSAEADDRINUSE for a taken channel, WSAEINVAL when already bound.
int bind(SOCKET s, const SOCKADDR* name, int namelen);
// The bound address: the radio's address and the channel. WSAEINVAL before bind, WSAEFAULT
// when *namelen is below 30 (it is set to 30 on success).
int getsockname(SOCKET s, SOCKADDR* name, int* namelen);
int closesocket(SOCKET s);

// A SOCKADDR_BTH as "(XX:XX:XX:XX:XX:XX)", most significant byte first, upper case; with a
// port, ":N" after it. *length is in characters with the NUL; WSAEFAULT with the needed
// length when it is too small, WSAEINVAL for another family or a short address.
INT WSAAddressToStringW(LPSOCKADDR address, DWORD addressLength, LPWSAPROTOCOL_INFOW protocolInfo,
                        LPWSTR addressString, LPDWORD addressStringLength);
