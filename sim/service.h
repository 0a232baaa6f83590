// One service a remote device offers, with its SDP record kept as raw attribute values so the
// layers above can parse them as they would parse records fetched from a real device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// Attribute id -> the attribute's value as an encoded SDP data element.
using SdpAttributes = std::map<std::uint16_t, std::vector<std::uint8_t>>;

struct Service {
  std::uint16_t uuid16 = 0;  // service class, e.g. 0x1105 OBEX Object Push
  std::string name;
  std::uint8_t rfcommChannel = 0;  // 0: the service does not run on RFCOMM
  std::uint16_t psm = 0;  // 0: the service has no L2CAP PSM of its own
  bool enabled = true;
  SdpAttributes sdpAttributes;

  bool operator==(const Service&) const = default;
};

}  // namespace sim
