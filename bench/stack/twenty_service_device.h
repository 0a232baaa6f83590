// The device of the SDP benchmarks: 20 services, each record with a handle, a class list, an
// L2CAP/RFCOMM channel, a profile version and a name.
#pragma once

#include <string>

#include "sim/remote_device.h"
#include "sim/sdp_element.h"
#include "stack/sdp_types.h"

namespace sdp_bench {

inline constexpr int kServices = 20;
inline constexpr UINT32 kDatabaseBytes = 64 * 1024;
inline constexpr BD_ADDR kDevice = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
inline constexpr sim::Address kDeviceAddress = 0x025A11C01001;
inline constexpr sim::Address kRadioAddress = 0x025A11C00001;

inline sim::SdpBytes Bytes(std::initializer_list<int> values) { return sim::SdpBytes(values.begin(), values.end()); }

inline sim::SdpAttributes Record(int index) {
  const auto uuid = static_cast<std::uint8_t>(0x01 + index);
  const auto channel = static_cast<std::uint8_t>(1 + index % 30);
  sim::SdpAttributes a;
  a[0x0000] = Bytes({0x0A, 0x00, 0x01, 0x00, uuid});
  a[0x0001] = Bytes({0x35, 0x06, 0x19, 0x11, uuid, 0x19, 0x12, 0x03});
  a[0x0004] = Bytes({0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, channel});
  a[0x0009] = Bytes({0x35, 0x08, 0x35, 0x06, 0x19, 0x11, uuid, 0x09, 0x01, 0x02});
  const std::string name = "Service number " + std::to_string(index);
  sim::SdpBytes& text = a[0x0100];
  text.push_back(0x25);
  text.push_back(static_cast<std::uint8_t>(name.size()));
  for (char c : name) text.push_back(static_cast<std::uint8_t>(c));
  return a;
}

inline sim::RemoteDevice TwentyServiceDevice() {
  sim::RemoteDevice device;
  device.address = kDeviceAddress;
  for (int i = 0; i < kServices; ++i) {
    sim::Service s;
    s.uuid16 = static_cast<std::uint16_t>(0x1101 + i);
    s.sdpAttributes = Record(i);
    device.services.push_back(s);
  }
  return device;
}

}  // namespace sdp_bench
