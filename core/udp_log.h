// LogMsg: the native layers' log. Each formatted line goes out as one UDP datagram to the log
// collector whose IPv4 address is the DWORD "LogIPAddr" under HKCU "Software\Veltrix\BTConfig\Debug".
#pragma once

#include <cstdarg>
#include <functional>
#include <string_view>

#include "platform/base/win_types.h"

// Collector port and the longest text of one datagram.
inline constexpr WORD LOG_UDP_PORT = 37926;
inline constexpr size_t LOG_MSG_MAX_TEXT = 991;
inline constexpr size_t LOG_DATAGRAM_HEADER_BYTES = 8;

// Prepares the socket once per process (LogMsg calls it).
void initSocket();
// printf-style narrow format with the system's formatter semantics (%S is a wide string).
void LogMsg(int traceType, const char* format, ...);
void VLogMsg(int traceType, const char* format, va_list args);

namespace zel::core {

// Also hands every formatted line to an observer (the command line shows the readers'
// warnings with it); none by default. The observer runs on the logging thread.
using LogMsgObserver = std::function<void(int traceType, std::string_view text)>;
void SetLogMsgObserver(LogMsgObserver observer);

// Test support: forget the once-per-process preparation (closing the socket), so that the
// next LogMsg reads "LogIPAddr" again; and whether a socket is open.
void ResetUdpLogForTest();
bool UdpLogHasSocket();

}  // namespace zel::core
