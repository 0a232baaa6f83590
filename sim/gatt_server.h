// The GATT side of the world's low-energy devices, as the package's low-energy library sees
// it: registrations by handle, characteristic reads and writes, and a log of every call.
// A write changes the characteristic's value in the world; the last Alert Level written is
// what the tag is doing ("alerting" while it is non-zero).
//
// Faults read on each call (numbers as JSON numbers or hex strings):
//   "gatt.register.error"  a non-zero number: the answer of every registration
//   "gatt.write.error"     a non-zero number: the answer of every write (nothing is written)
//   "gatt.read.error"      a non-zero number: the answer of every read
//   "gatt.read.empty"      true: reads answer a zero-length value
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/address.h"

namespace sim {

inline constexpr std::uint32_t kGattOk = 0;
inline constexpr std::uint32_t kGattNotConnected = 0x8007048F;     // the device cannot be reached
inline constexpr std::uint32_t kGattInvalidHandle = 0x80070006;    // not a registration
inline constexpr std::uint32_t kGattDeviceUnknown = 0x80070490;    // no such device, or no GATT server
inline constexpr std::uint32_t kGattNotFound = 0x80650002;         // no such characteristic
inline constexpr std::uint32_t kGattNotWritable = 0x80650003;      // the characteristic cannot be written
inline constexpr std::uint32_t kGattInvalidParameter = 0x80070057;

inline constexpr std::uint16_t kGattImmediateAlertService = 0x1802;
inline constexpr std::uint16_t kGattLinkLossService = 0x1803;
inline constexpr std::uint16_t kGattBatteryService = 0x180F;
inline constexpr std::uint16_t kGattAlertLevel = 0x2A06;
inline constexpr std::uint16_t kGattBatteryLevel = 0x2A19;

enum class GattOp : std::uint8_t { Register, Write, Read, Deregister };

struct GattCall {
  GattOp op = GattOp::Register;
  Address address = 0;
  std::uint64_t handle = 0;
  std::uint16_t service = 0;
  std::uint16_t characteristic = 0;
  std::vector<std::uint32_t> extra{};  // the call's other arguments, as passed
  std::vector<std::uint8_t> value{};   // written or read
  std::uint32_t result = kGattOk;
};

class GattServer {
 public:
  GattServer();
  ~GattServer();
  GattServer(const GattServer&) = delete;
  GattServer& operator=(const GattServer&) = delete;

  // A device with a GATT server; registering works while it is out of reach (writes do not).
  std::uint32_t Register(Address address, std::uint64_t* handle);
  std::uint32_t Write(std::uint64_t handle, Address address, std::uint16_t service, std::uint16_t characteristic,
                      const std::vector<std::uint8_t>& value, std::vector<std::uint32_t> extra = {});
  std::uint32_t Read(std::uint64_t handle, Address address, std::uint16_t service, std::uint16_t characteristic,
                     std::vector<std::uint8_t>* value, std::vector<std::uint32_t> extra = {});
  std::uint32_t Deregister(std::uint64_t handle);

  std::vector<GattCall> Calls() const;
  std::vector<GattCall> Calls(GattOp op) const;
  // Registrations not yet deregistered.
  size_t OpenRegistrations() const;
  // The last Alert Level written to the device, if any.
  std::optional<std::uint8_t> AlertLevel(Address address) const;
  // No registrations, no calls.
  void Reset();

  // At most this many calls are kept (the oldest go first).
  static constexpr size_t kMaxCalls = 65536;

  struct Core;

 private:
  std::unique_ptr<Core> m_core;
};

GattServer& TheGattServer();

}  // namespace sim
