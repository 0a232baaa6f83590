// A low-energy device's GATT server as the scenario describes it: characteristics by their
// 16-bit service and characteristic UUIDs, with their values, and whether the device can be
// reached (a tag out of range answers every write "not connected").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

struct GattCharacteristic {
  std::uint16_t service = 0;
  std::uint16_t uuid = 0;
  bool writable = false;
  std::vector<std::uint8_t> value;  // at most kMaxGattValueBytes

  bool operator==(const GattCharacteristic&) const = default;
};

inline constexpr size_t kMaxGattValueBytes = 600;
inline constexpr size_t kMaxGattCharacteristics = 64;

struct GattDescription {
  bool reachable = true;
  std::vector<GattCharacteristic> characteristics;

  bool operator==(const GattDescription&) const = default;
};

// Immediate Alert with a writable Alert Level, Link Loss, and Battery with a level.
GattDescription FindMeTag(std::uint8_t batteryLevel);

}  // namespace sim
