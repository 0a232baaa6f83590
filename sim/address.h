// Bluetooth device addresses as the world keeps them: 48 bits in a uint64_t, shown as
// "00:11:22:33:44:55" (most significant byte first, lower-case hex).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

using Address = std::uint64_t;
inline constexpr Address kAddressMask = 0xFFFF'FFFF'FFFFull;

std::string FormatAddress(Address address);
// Accepts exactly six two-digit hex groups separated by ':' (either case); nothing else.
std::optional<Address> ParseAddress(std::string_view text);

}  // namespace sim
