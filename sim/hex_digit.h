// Hex digits for the world's text forms (addresses, numbers and bytes in scenario files).
#pragma once

namespace sim {

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// 0-15 for a hex digit of either case, -1 for anything else.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace sim
