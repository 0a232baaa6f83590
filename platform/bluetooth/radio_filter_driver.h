// The package's radio filter driver, "\\.\ZELAMPFL", as far as the system uses it: the signal
// strength of a connected device.
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/device.h"

inline constexpr WCHAR ZEL_RADIO_FILTER_DEVICE[] = u"\\\\.\\ZELAMPFL";
// Input: the device address, six bytes most significant first. Output: one byte, the RSSI.
inline constexpr DWORD IOCTL_ZELAMPFL_GET_RSSI = CTL_CODE(0x17A, 0x40B, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_ZELAMPFL_GET_RSSI == 0x017A102C);

namespace zel::bluetooth {

// Makes "\\.\ZELAMPFL" openable. ERROR_DEVICE_NOT_CONNECTED for a device without a link.
void RegisterRadioFilterDriver();

}  // namespace zel::bluetooth
