// The package's L2CAP driver, "\\.\ZELL2CAP" and the device interface of GUID_ZELL2CAP: its
// control codes and the layouts of their buffers (all integers little-endian), as the L2CAP
// interface of the stack and the HID role send them. The world behind it is sim/l2cap_peers.h.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"
#include "platform/file/device.h"
#include "platform/setupapi/l2cap_node.h"

inline constexpr WCHAR ZELL2CAP_DEVICE_NAME[] = u"\\\\.\\ZELL2CAP";

// In: 16 bytes (four 32-bit words of the caller). Out: the PSM (16-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_ALLOCATE_PSM = CTL_CODE(0x8FB, 0x206, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_ALLOCATE_PSM == 0x08FB0818);
// In: the PSM (16-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_FREE_PSM = CTL_CODE(0x8FB, 0x207, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_FREE_PSM == 0x08FB081C);
// In: 10 bytes, the PSM (16-bit) then zeros. Out: the server handle (64-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_REGISTER_SERVER = CTL_CODE(0x8FB, 0x208, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_REGISTER_SERVER == 0x08FB0820);
// In: the server handle (64-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_DEREGISTER_SERVER = CTL_CODE(0x8FB, 0x209, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_DEREGISTER_SERVER == 0x08FB0824);
// In: the connect request. Out: 10 bytes, the channel handle (64-bit) and the MTU (16-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_OPEN_CHANNEL = CTL_CODE(0x8FB, 0x20C, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_OPEN_CHANNEL == 0x08FB0830);
// In: the channel handle (64-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_CLOSE_CHANNEL = CTL_CODE(0x8FB, 0x20D, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_CLOSE_CHANNEL == 0x08FB0834);
// In: the connect response. Out: the MTU (16-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_CONNECT_RESPONSE = CTL_CODE(0x8FB, 0x20E, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_CONNECT_RESPONSE == 0x08FB0838);
// In only: the channel handle (8 bytes), the data length n (4 bytes), then n bytes.
inline constexpr DWORD IOCTL_ZELL2CAP_WRITE = CTL_CODE(0x8FB, 0x20F, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_WRITE == 0x08FB083C);
inline constexpr DWORD ZELL2CAP_WRITE_HEADER_BYTES = 12;
// Out: one driver message; pending until the driver has one for this handle.
inline constexpr DWORD ZELL2CAP_IOCTL_READ = CTL_CODE(0x8FB, 0x210, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(ZELL2CAP_IOCTL_READ == 0x08FB0840);
// In: the channel handle (64-bit). Out: four 32-bit counters (bytes sent, bytes received,
// packets sent, packets received).
inline constexpr DWORD IOCTL_ZELL2CAP_STATISTICS = CTL_CODE(0x8FB, 0x211, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_STATISTICS == 0x08FB0844);
// Out: the driver version (32-bit).
inline constexpr DWORD IOCTL_ZELL2CAP_VERSION = CTL_CODE(0x8FB, 0x212, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELL2CAP_VERSION == 0x08FB0848);
// In: two 64-bit addresses. Out: the 16-byte key.
inline constexpr DWORD ZELL2CAP_IOCTL_READ_LINK_KEY = CTL_CODE(0x8FB, 0x220, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(ZELL2CAP_IOCTL_READ_LINK_KEY == 0x08FB0880);
// In: two 64-bit addresses.
inline constexpr DWORD ZELL2CAP_IOCTL_DELETE_LINK_KEY = CTL_CODE(0x8FB, 0x221, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(ZELL2CAP_IOCTL_DELETE_LINK_KEY == 0x08FB0884);
// In: two 64-bit addresses, then the 16-byte key.
inline constexpr DWORD ZELL2CAP_IOCTL_WRITE_LINK_KEY = CTL_CODE(0x8FB, 0x222, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(ZELL2CAP_IOCTL_WRITE_LINK_KEY == 0x08FB0888);

inline constexpr DWORD ZELL2CAP_ALLOCATE_PSM_BYTES = 16;
inline constexpr DWORD ZELL2CAP_REGISTER_SERVER_BYTES = 10;
inline constexpr DWORD ZELL2CAP_OPEN_REPLY_BYTES = 10;
inline constexpr DWORD ZELL2CAP_STATISTICS_BYTES = 16;
inline constexpr DWORD ZELL2CAP_LINK_KEY_BYTES = 16;
inline constexpr DWORD ZELL2CAP_ADDRESS_PAIR_BYTES = 16;

// Connect request: PSM at 0, remote address (64-bit, Windows order) at 2, MTU at 10, flush
// timeout at 12, connect option (32-bit) at 14, zeros to the end.
inline constexpr DWORD ZELL2CAP_CONNECT_REQUEST_BYTES = 27;
inline constexpr DWORD ZELL2CAP_CONNECT_OPTION = 0x40000;
// Connect response: channel handle at 0, result at 8, MTU at 10, flush timeout at 12,
// option (32-bit) at 14, zeros to the end.
inline constexpr DWORD ZELL2CAP_CONNECT_RESPONSE_BYTES = 27;
inline constexpr DWORD ZELL2CAP_RESPONSE_OPTION = 0x60000;

// Driver message: type (32-bit) at 0, PSM at 4, remote address (64-bit) at 6, channel handle
// at 14; a data message goes on with its length (32-bit) at 22 and the bytes.
inline constexpr DWORD ZELL2CAP_MSG_CONNECT_IND = 1;
inline constexpr DWORD ZELL2CAP_MSG_DISCONNECT_IND = 2;
inline constexpr DWORD ZELL2CAP_MSG_DATA = 3;
inline constexpr DWORD ZELL2CAP_MESSAGE_HEADER_BYTES = 22;
inline constexpr DWORD ZELL2CAP_DATA_HEADER_BYTES = 26;
inline constexpr DWORD ZELL2CAP_MESSAGE_MAX_BYTES = 65498;

namespace zel::bluetooth {

// World faults the driver consults at each write: "l2cap.write.error" (a Win32 error the write
// fails with) and "l2cap.write.pending" (true: the write stays pending until cancelled).
inline constexpr std::string_view kL2capWriteErrorFault = "l2cap.write.error";
inline constexpr std::string_view kL2capWritePendingFault = "l2cap.write.pending";

// Makes the driver openable by name and binds GUID_ZELL2CAP interface paths to it, and starts
// the world's L2CAP peers afresh. A write to a live HID link of the stack server reaches that
// device's HID host log (sim/hid_host.h); other requests go to the peers (sim/l2cap_peers.h).
void RegisterL2capDriver();

}  // namespace zel::bluetooth
