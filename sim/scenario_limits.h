// Bounds on what a scenario file may hold; anything beyond them is refused with its path.
#pragma once

#include <cstddef>

namespace sim {

inline constexpr size_t kMaxScenarioBytes = 16 * 1024 * 1024;
inline constexpr int kMaxJsonDepth = 32;
inline constexpr size_t kMaxDevices = 512;
inline constexpr size_t kMaxServicesPerDevice = 64;
inline constexpr size_t kMaxDeviceNameBytes = 248;  // the air's limit for a device name
inline constexpr size_t kMaxServiceNameBytes = 256;
inline constexpr size_t kMaxSdpAttributes = 256;
inline constexpr size_t kMaxSdpAttributeBytes = 4096;
inline constexpr size_t kMaxFaults = 256;
inline constexpr size_t kMaxFaultNameBytes = 128;
inline constexpr size_t kMaxFaultTextBytes = 4096;
inline constexpr size_t kMaxPlatformNames = 64;  // libraries or entry points of the platform
inline constexpr size_t kMaxPlatformNameBytes = 128;

}  // namespace sim
