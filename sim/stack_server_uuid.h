// 128-bit service class UUIDs as the stack server takes them, in text order (most significant
// byte first), with the 16-bit classes of the Bluetooth base UUID that the world's services use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

using StackUuid = std::array<std::uint8_t, 16>;

// 0000xxxx-0000-1000-8000-00805f9b34fb.
StackUuid BaseUuid(std::uint16_t uuid16);
// The 16-bit class of a base UUID; empty for any other UUID (32-bit ones included).
std::optional<std::uint16_t> ShortUuid(const StackUuid& uuid);
// "0000111e-0000-1000-8000-00805f9b34fb".
std::string FormatUuid(const StackUuid& uuid);

}  // namespace sim
