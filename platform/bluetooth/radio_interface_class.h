// GUID_BTHPORT_DEVICE_INTERFACE: the device interface class of the Bluetooth radio, whose
// arrival and removal reach windows registered for it.
#pragma once

#include "platform/base/win_types.h"

inline constexpr GUID GUID_BTHPORT_DEVICE_INTERFACE = {
    0x0850302a, 0xb344, 0x4fda, {0x9b, 0xe9, 0x90, 0x57, 0x6b, 0x8d, 0x46, 0xf0}};
