// The operating system the simulated machine runs: its version, whether the process runs under
// WOW64, and which Bluetooth API library it ships and with which entry points. The platform
// layer answers from these; tests flip them to run the paths for older or stripped systems.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace sim {

struct PlatformSwitches {
  std::uint32_t osMajor = 10;
  std::uint32_t osMinor = 0;
  bool wow64 = false;
  // The Bluetooth API under its current name and under its older one; either may be absent.
  bool bthpropsLibrary = true;
  bool irpropsLibrary = true;
  // Entry points the Bluetooth API library does not export on this machine, by name.
  std::set<std::string, std::less<>> missingBluetoothExports;

  bool operator==(const PlatformSwitches&) const = default;
};

}  // namespace sim
