// The keys the device manager keeps for installed low-energy devices under
// HKEY_LOCAL_MACHINE "System\CurrentControlSet\Enum\<instance id>", with their "FriendlyName".
#pragma once

namespace zel::setupapi {

// Writes the key of every low-energy device node of the world now, and again whenever a device
// appears or finishes pairing. Keys of devices that leave stay, as the device manager keeps them.
void InstallDeviceNodeKeys();

}  // namespace zel::setupapi
