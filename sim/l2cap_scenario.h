// What a scenario says about the L2CAP driver and its peers: the driver's presence and version,
// channel MTUs and link keys of devices, and peers that connect to this machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/address.h"

namespace sim {

inline constexpr std::uint32_t kDefaultL2capDriverVersion = 0x00010002;
inline constexpr std::uint16_t kDefaultL2capPeerMtu = 672;

using LinkKey = std::array<std::uint8_t, 16>;

struct L2capServiceMtu {
  Address device = 0;
  std::uint16_t psm = 0;
  std::uint16_t mtu = kDefaultL2capPeerMtu;
  bool operator==(const L2capServiceMtu&) const = default;
};

struct L2capLinkKey {
  Address device = 0;
  LinkKey key{};
  bool operator==(const L2capLinkKey&) const = default;
};

// A peer that connects to a local server some time after it registered, may send one data
// packet once accepted, and may disconnect.
struct L2capIncoming {
  Address device = 0;
  std::uint16_t psm = 0;
  std::uint32_t afterMs = 0;
  std::string send;  // "": nothing
  std::optional<std::uint32_t> disconnectAfterMs;  // from the accept; none: stays
  bool operator==(const L2capIncoming&) const = default;
};

struct L2capScenario {
  bool driver = true;     // reachable as "\\.\ZELL2CAP"
  bool interface = true;  // reachable through its device interface
  std::uint32_t version = kDefaultL2capDriverVersion;
  std::vector<L2capServiceMtu> mtus;
  std::vector<L2capLinkKey> linkKeys;  // paired devices without one get a key made from their address
  std::vector<L2capIncoming> incoming;
  bool operator==(const L2capScenario&) const = default;
};

}  // namespace sim
