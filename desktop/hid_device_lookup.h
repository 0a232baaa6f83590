// The HID device lookup: whether a Bluetooth HID device (keyboard, mouse, ...), or the one
// with a given address, is installed on the computer, by the "BDAddr" of the present devices
// of the "HIDClass" setup class.
#pragma once

#include "core/bt_types.h"
#include "platform/base/win_types.h"

// The usage filter that takes any device.
inline constexpr DWORD HID_LOOKUP_ANY_USAGE = 255;

// pbAddress NULL: any HID device with an address. On platforms before Windows 2000 the
// device tree would be walked through their configuration manager, which is not offered
// here: the answer there is false.
BOOL QueryDeviceRecordValue(const BYTE* pbAddress);
