// The package's proximity library "ZelProximityLib.dll", outside this system: the two exports
// the low-energy test relies on.
#pragma once

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_PROXIMITY_LIBRARY_FILE[] = u"ZelProximityLib.dll";
inline constexpr char BT_PROX_GET_CAPS_EXPORT[] = "BtProxGetCaps";
inline constexpr char BT_PROX_DEVICE_SUPPORTED_EXPORT[] = "BtProxDeviceSupported";

// Nonzero when the proximity feature is available.
using PFN_BtProxGetCaps = DWORD (*)();
// BT_PROX_DEVICE_SUPPORTED (4) when the device can be used for proximity.
using PFN_BtProxDeviceSupported = DWORD (*)(BLUETOOTH_ADDRESS address);
inline constexpr DWORD BT_PROX_DEVICE_SUPPORTED = 4;
