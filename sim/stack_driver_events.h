// The event records the simulated stack driver hands its applications: 509 bytes, a 32-bit
// status (0), the 32-bit event code, then the code's payload. Addresses and classes go most
// significant byte first; names are cut to their fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sim/remote_device.h"

namespace sim {

inline constexpr size_t kDriverEventBytes = 509;
using DriverEvent = std::array<std::uint8_t, kDriverEventBytes>;

// Payload offsets of the usual device record.
inline constexpr size_t kEventAddressAt = 8;
inline constexpr size_t kEventClassAt = 14;
inline constexpr size_t kEventNameAt = 17;
inline constexpr size_t kEventNameBytes = 248;
inline constexpr size_t kEventDataAt = 265;

std::uint32_t DriverEventCode(const DriverEvent& event);

// Code only (local device detected, enabled, removed, disabled).
DriverEvent CodeEvent(std::uint32_t code);
// Address, class and name of the device at 8, 14 and 17, and `data` from 265 (cut to fit).
DriverEvent DeviceEvent(std::uint32_t code, Address address, std::uint32_t classOfDevice, std::string_view name,
                        std::span<const std::uint8_t> data = {});
// 4: an inquiry result for the registered listener (address at 9, name length at 19, name at 20).
DriverEvent InquiryResultEvent(const RemoteDevice& device);
// 6: a result of one inquiry (address at 8, class at 14, name length at 20, name at 23).
DriverEvent InquiryInfoEvent(const RemoteDevice& device);
// 5: inquiry complete with its status (at 8) and the number of responses (at 10).
DriverEvent InquiryCompleteEvent(std::uint8_t status, std::uint8_t responses);
// 7: the remote-device-present answer: 16-bit status at 8, length at 10, data from 12.
DriverEvent RemotePresentEvent(std::uint16_t status, std::span<const std::uint8_t> data);
// 14, 15, 16, 31: a SCO index at 8 (16-bit).
DriverEvent ScoEvent(std::uint32_t code, std::uint16_t scoIndex);

}  // namespace sim
