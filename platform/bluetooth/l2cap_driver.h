// The package's L2CAP driver, reached through its device interface (GUID_ZELL2CAP), as far as
// the HID role uses it: the write of data to an open channel. Other requests answer
// ERROR_INVALID_FUNCTION.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"
#include "platform/file/device.h"
#include "platform/setupapi/l2cap_node.h"

// Input only: the channel handle (8 bytes, little-endian), the data length n (4 bytes,
// little-endian), then n bytes. No output.
inline constexpr DWORD IOCTL_ZELL2CAP_WRITE = CTL_CODE(0x8FB, 0x20F, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_WRITE == 0x08FB083C);
inline constexpr DWORD ZELL2CAP_WRITE_HEADER_BYTES = 12;

namespace zel::bluetooth {

// World faults the driver consults at each write: "l2cap.write.error" (a Win32 error the write
// fails with) and "l2cap.write.pending" (true: the write stays pending until cancelled).
inline constexpr std::string_view kL2capWriteErrorFault = "l2cap.write.error";
inline constexpr std::string_view kL2capWritePendingFault = "l2cap.write.pending";

// Binds GUID_ZELL2CAP interface paths to the driver. A write to a channel that is not a live
// HID link of the stack server fails ERROR_INVALID_HANDLE; one that is reaches that device's
// HID host log (sim/hid_host.h).
void RegisterL2capDriver();

}  // namespace zel::bluetooth
