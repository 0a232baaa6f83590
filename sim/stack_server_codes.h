// Result codes and state values the simulated stack server answers with. They are the SDK's
// own numbers (the SDK checks at compile time that its names carry the same values).
#pragma once

#include <cstdint>

namespace sim {

using StackRc = std::uint32_t;

inline constexpr StackRc kStackOk = 0;
inline constexpr StackRc kStackServerNotRunning = 79;
inline constexpr StackRc kStackNotConnected = 0x81000002;
inline constexpr StackRc kStackInvalidParameter = 0x81000003;
inline constexpr StackRc kStackNotSupported = 0x81000004;
inline constexpr StackRc kStackBusy = 0x81000005;
inline constexpr StackRc kStackConnectionFailed = 0x81000006;
inline constexpr StackRc kStackNoRadio = 0x81000007;
inline constexpr StackRc kStackDeviceUnknown = 0x81000101;
inline constexpr StackRc kStackServiceNotFound = 0x81000102;
inline constexpr StackRc kStackServiceNotConnected = 0x81000103;
inline constexpr StackRc kStackNoLink = 0x81000181;
inline constexpr StackRc kStackVdpConnected = 77;
inline constexpr StackRc kStackVdpDisconnected = 78;

inline constexpr std::uint32_t kStackStateDisconnected = 1;
inline constexpr std::uint32_t kStackStateConnected = 2;

inline constexpr std::uint32_t kStackVdpIdle = 0;
inline constexpr std::uint32_t kStackVdpStateConnected = 3;

inline constexpr std::uint32_t kStackDown = 0;
inline constexpr std::uint32_t kStackUp = 1;

inline constexpr std::uint32_t kStackFirstVrOperation = 1;
inline constexpr std::uint32_t kStackLastVrOperation = 5;

}  // namespace sim
