// The package's radio filter driver, "\\.\ZELAMPFL", as far as the system uses it: the signal
// strength of a connected device, the radio's scan mode, and keyboard simulation.
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/device.h"

inline constexpr WCHAR ZEL_RADIO_FILTER_DEVICE[] = u"\\\\.\\ZELAMPFL";
// Input: the device address, six bytes most significant first. Output: one byte, the RSSI.
inline constexpr DWORD IOCTL_ZELAMPFL_GET_RSSI = CTL_CODE(0x17A, 0x40B, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELAMPFL_GET_RSSI == 0x017A102C);
// Input: one byte, the scan mode (bit 0 inquiry scan: discoverable; bit 1 page scan:
// connectable). Output: three bytes, the mode now in force and two zero bytes.
inline constexpr DWORD IOCTL_ZELAMPFL_SET_SCAN_MODE = CTL_CODE(0x17A, 0x460, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELAMPFL_SET_SCAN_MODE == 0x017A1180);
inline constexpr BYTE ZELAMPFL_SCAN_INQUIRY = 0x01;
inline constexpr BYTE ZELAMPFL_SCAN_PAGE = 0x02;
// No buffers: the radio simulates a keyboard until the handle that asked is closed.
inline constexpr DWORD IOCTL_ZELAMPFL_SIMULATE_KEYBOARD = CTL_CODE(0x17A, 0x42C, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELAMPFL_SIMULATE_KEYBOARD == 0x017A10B0);

namespace zel::bluetooth {

// Makes "\\.\ZELAMPFL" openable. ERROR_DEVICE_NOT_CONNECTED for a device without a link.
// The world's fault "ampfl.simulateKeyboard.error" (a Win32 error) fails the keyboard request.
void RegisterRadioFilterDriver();
inline constexpr char kSimulateKeyboardFault[] = "ampfl.simulateKeyboard.error";

}  // namespace zel::bluetooth
