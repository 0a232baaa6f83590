// What a remote device's controller reports about itself over the link: its core version, the
// subversion and the manufacturer, as a version request would read them.
#pragma once

#include <cstdint>

namespace sim {

struct RemoteVersion {
  std::uint8_t lmpVersion = 8;  // 4.2; below 4 (2.1) the device pairs with a PIN only
  std::uint16_t lmpSubversion = 0;
  std::uint16_t manufacturer = 0;  // assigned company identifier

  bool operator==(const RemoteVersion&) const = default;
};

}  // namespace sim
