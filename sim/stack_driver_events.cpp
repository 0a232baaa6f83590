// Building the stack driver's event records.
#include "sim/stack_driver_events.h"

#include <algorithm>

namespace sim {
namespace {

void Put16(DriverEvent& e, size_t at, std::uint16_t v) {
  e[at] = static_cast<std::uint8_t>(v);
  e[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(DriverEvent& e, size_t at, std::uint32_t v) {
  for (size_t i = 0; i < 4; ++i) e[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutAddress(DriverEvent& e, size_t at, Address a) {
  for (size_t i = 0; i < 6; ++i) e[at + i] = static_cast<std::uint8_t>(a >> (8 * (5 - i)));
}

void PutClass(DriverEvent& e, size_t at, std::uint32_t cod) {
  e[at] = static_cast<std::uint8_t>(cod >> 16);
  e[at + 1] = static_cast<std::uint8_t>(cod >> 8);
  e[at + 2] = static_cast<std::uint8_t>(cod);
}

// The name's bytes, at most `room` of them.
size_t PutName(DriverEvent& e, size_t at, std::string_view name, size_t room) {
  const size_t n = std::min(name.size(), room);
  std::copy_n(name.begin(), n, e.begin() + static_cast<std::ptrdiff_t>(at));
  return n;
}

}  // namespace

std::uint32_t DriverEventCode(const DriverEvent& event) {
  std::uint32_t code = 0;
  for (size_t i = 4; i-- > 0;) code = code << 8 | event[4 + i];
  return code;
}

DriverEvent CodeEvent(std::uint32_t code) {
  DriverEvent e{};
  Put32(e, 4, code);
  return e;
}

DriverEvent DeviceEvent(std::uint32_t code, Address address, std::uint32_t classOfDevice, std::string_view name,
                        std::span<const std::uint8_t> data) {
  DriverEvent e = CodeEvent(code);
  PutAddress(e, kEventAddressAt, address);
  PutClass(e, kEventClassAt, classOfDevice);
  PutName(e, kEventNameAt, name, kEventNameBytes - 1);  // keeps a terminating zero
  const size_t n = std::min(data.size(), kDriverEventBytes - kEventDataAt);
  std::copy_n(data.begin(), n, e.begin() + kEventDataAt);
  return e;
}

DriverEvent InquiryResultEvent(const RemoteDevice& device) {
  DriverEvent e = CodeEvent(4);
  PutAddress(e, 9, device.address);
  PutClass(e, 15, device.classOfDevice);
  e[18] = 1;  // page scan repetition mode R1
  e[19] = static_cast<std::uint8_t>(PutName(e, 20, device.name, kEventNameBytes));
  e[508] = static_cast<std::uint8_t>(device.rssi);
  return e;
}

DriverEvent InquiryInfoEvent(const RemoteDevice& device) {
  DriverEvent e = CodeEvent(6);
  PutAddress(e, 8, device.address);
  PutClass(e, 14, device.classOfDevice);
  Put16(e, 17, 0x8000);  // clock offset, valid
  e[19] = 1;             // page scan repetition mode R1
  Put16(e, 20, static_cast<std::uint16_t>(PutName(e, 23, device.name, 240)));
  e[22] = static_cast<std::uint8_t>(device.rssi);
  return e;
}

DriverEvent InquiryCompleteEvent(std::uint8_t status, std::uint8_t responses) {
  DriverEvent e = CodeEvent(5);
  e[8] = status;
  e[10] = responses;
  return e;
}

DriverEvent RemotePresentEvent(std::uint16_t status, std::span<const std::uint8_t> data) {
  DriverEvent e = CodeEvent(7);
  const size_t n = std::min(data.size(), kDriverEventBytes - 12);
  Put16(e, 8, status);
  Put16(e, 10, static_cast<std::uint16_t>(n));
  std::copy_n(data.begin(), n, e.begin() + 12);
  return e;
}

DriverEvent ScoEvent(std::uint32_t code, std::uint16_t scoIndex) {
  DriverEvent e = CodeEvent(code);
  Put16(e, 8, scoIndex);
  return e;
}

}  // namespace sim
