// The local Bluetooth radio of the simulated machine: identity, versions and the three switches.
#pragma once

#include <cstdint>
#include <string>

#include "sim/address.h"

namespace sim {

struct LocalRadio {
  Address address = 0;
  std::string name;  // UTF-8, at most 248 bytes as on the air
  std::uint32_t classOfDevice = 0;  // 24 bits
  std::uint16_t manufacturer = 0;  // assigned company identifier
  std::uint8_t hciVersion = 0;
  std::uint16_t hciRevision = 0;
  std::uint8_t lmpVersion = 0;
  std::uint16_t lmpSubversion = 0;
  bool poweredOn = true;
  bool discoverable = false;
  bool connectable = true;
  // The radio filter driver has the radio simulate a keyboard (not part of a scenario file).
  bool keyboardSimulation = false;

  bool operator==(const LocalRadio&) const = default;
};

}  // namespace sim
