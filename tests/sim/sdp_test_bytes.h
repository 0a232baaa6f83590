// Bytes written as hex text in tests: "35 03 19 11 05".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/hex_digit.h"

namespace sim_test {

// Reads two hex digits per byte and skips spaces between pairs; empty text gives no bytes, and a
// lone last digit is dropped.
inline std::vector<std::uint8_t> HexBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == ' ') continue;
    bytes.push_back(static_cast<std::uint8_t>(sim::HexDigitValue(text[i]) * 16 + sim::HexDigitValue(text[i + 1])));
    ++i;
  }
  return bytes;
}

}  // namespace sim_test
