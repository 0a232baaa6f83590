// The package's radio filter driver, "\\.\ZELAMPFL", as far as the system uses it: the signal
// strength of a connected device, and the radio's scan mode.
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

namespace zel::bluetooth {

// Makes "\\.\ZELAMPFL" openable. ERROR_DEVICE_NOT_CONNECTED for a device without a link.
void RegisterRadioFilterDriver();

}  // namespace zel::bluetooth
