// Devices for the discovery tests: services whose SDP records are given attribute by attribute
// as hex, the way a scenario file gives them.
#pragma once

#include <initializer_list>
#include <utility>

#include "sim/world.h"
#include "tests/sim/sdp_test_bytes.h"
#include "tests/stack/sdp_test_support.h"

namespace sdp_test {

inline constexpr sim::Address kDeviceAddress = 0x025A11C01001;  // kDevice as the world keeps it

inline sim::Service ServiceWithRecord(std::uint16_t uuid,
                                      std::initializer_list<std::pair<std::uint16_t, const char*>> attributes) {
  sim::Service s;
  s.uuid16 = uuid;
  for (const auto& [id, hex] : attributes) s.sdpAttributes[id] = HexBytes(hex);
  return s;
}

// A record with a service class, an RFCOMM channel and a name, as most services have.
inline sim::Service RfcommService(std::uint16_t uuid, BYTE channel, const std::string& name) {
  sim::Service s;
  s.uuid16 = uuid;
  s.sdpAttributes[0x0001] = {0x35, 0x03, 0x19, static_cast<BYTE>(uuid >> 8), static_cast<BYTE>(uuid)};
  s.sdpAttributes[0x0004] = {0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, channel};
  Bytes& text = s.sdpAttributes[0x0100];
  text.push_back(0x25);
  text.push_back(static_cast<BYTE>(name.size()));
  for (char c : name) text.push_back(static_cast<BYTE>(c));
  return s;
}

inline void AddDevice(sim::World& world, std::vector<sim::Service> services, sim::Address address = kDeviceAddress) {
  sim::RemoteDevice d;
  d.address = address;
  d.paired = d.remembered = true;
  d.services = std::move(services);
  ASSERT_TRUE(world.AddDevice(d));
}

inline void AddRadio(sim::World& world) {
  sim::LocalRadio radio;
  radio.address = 0x025A11C00001;
  world.SetRadio(radio);
}

}  // namespace sdp_test
