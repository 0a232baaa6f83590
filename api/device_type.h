// The device type a class of device gives, and the help topic of each type.
#pragma once

#include "orvapiM/zel_types.h"
#include "platform/base/win_types.h"

namespace orvapiM {

// devClass as three bytes (byte 1 holds the major class, byte 2 the minor field). Traces the
// major class it recognises.
ZEL_DEVICE_TYPE DeviceTypeOfClass(const BYTE* devClass);

}  // namespace orvapiM
