// How the operating system shows a paired device: the container its device nodes share, the
// icon location of its entry in the shell's "Devices and Printers" folder, and whether it has
// such an entry. Empty texts mean the defaults below, made from the address and the class.
#pragma once

#include <cstdint>
#include <string>

#include "sim/address.h"

namespace sim {

struct RemoteDevice;

struct DeviceDisplay {
  std::string containerId;  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; "": made from the address
  std::string shellIcon;    // "path,-id" as the shell reports it; "": the icon of its major class
  bool inDevicesFolder = true;

  bool operator==(const DeviceDisplay&) const = default;
};

// The resource file holding the devices folder's icons, and the computer's own entry.
inline constexpr char kDeviceIconFile[] = "C:\\Windows\\System32\\DDORes.dll";
inline constexpr int kComputerShellIconId = 2100;
inline constexpr char kComputerContainerId[] = "{00000000-0000-0000-ffff-ffffffffffff}";

// The device's container id and icon location, its own or the default.
std::string ContainerIdOf(const RemoteDevice& device);
std::string ShellIconOf(const RemoteDevice& device);
// The icon id the default location of a class of device names (2000 + major class, at most 2007).
int DefaultShellIconId(std::uint32_t classOfDevice);
std::string ComputerShellIcon();

}  // namespace sim
