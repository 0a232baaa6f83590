// Winsock error codes, as WSAGetLastError reports them.
#pragma once

#include "platform/base/win_error.h"

// Defines the codes as int, the type WSASetLastError takes and WSAGetLastError returns; the
// invalid-handle code is derived from the system's own, so both names give the same number.
inline constexpr int WSA_INVALID_HANDLE = static_cast<int>(ERROR_INVALID_HANDLE);
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSASERVICE_NOT_FOUND = 10108;
inline constexpr int WSA_E_NO_MORE = 10110;
