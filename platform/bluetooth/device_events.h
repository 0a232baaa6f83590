// Internal to platform/bluetooth: turning the world's device events into the radio's
// device-change events for registered windows.
#pragma once

#include "sim/address.h"

namespace zel::bluetooth::detail {

// Starts listening to the world (again: a world that was cleared has dropped its listeners)
// and takes the devices' flags as they are now.
void ListenToWorldDevices();
// The stack itself changed a device's flags (a removed pairing): tells the windows as the
// world's own changes are told.
void DeviceFlagsMayHaveChanged(sim::Address address);

}  // namespace zel::bluetooth::detail
