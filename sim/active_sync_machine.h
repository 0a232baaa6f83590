// Whether the machine has the mobile device center (ActiveSync) installed, and its settings
// that the system's ActiveSync members read from the registry.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct ActiveSyncMachine {
  bool installed = false;
  std::uint32_t connectTypesAllowed = 0;  // bit 0x02: Bluetooth connections
  std::string serialPort;                 // "Bluetooth" once moved there
  std::string installedDir;               // the program's folder

  bool operator==(const ActiveSyncMachine&) const = default;
};

}  // namespace sim
