// Internal to platform/comm: the device requests the comm calls make of a port's handler.
#pragma once

#include "platform/file/device.h"

namespace zel::comm {

inline constexpr DWORD FILE_DEVICE_SERIAL_PORT = 0x1B;
inline constexpr DWORD kGetState = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSetState = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 0x802, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kGetTimeouts = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 0x803, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSetTimeouts = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 0x804, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kClearError = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 0x805, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kPurge = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 0x806, METHOD_BUFFERED, FILE_ANY_ACCESS);

// kClearError's output: the errors, then the COMSTAT.
struct ClearErrorReply {
  DWORD errors;
  DWORD flags;
  DWORD inQueue;
  DWORD outQueue;
};

}  // namespace zel::comm
