// Text form of 48-bit device addresses.
#include "sim/address.h"

#include "sim/hex_digit.h"

namespace sim {
namespace {
constexpr size_t kAddressTextLength = 17;  // six pairs and five colons
}  // namespace

// Walks from bits 40-47 down to bits 0-7, so the most significant byte comes first. Bits above 47
// are dropped without notice.
std::string FormatAddress(Address address) {
  std::string text;
  text.reserve(kAddressTextLength);
  for (int shift = 40; shift >= 0; shift -= 8) {
    const unsigned byte = (address >> shift) & 0xFF;
    if (!text.empty()) text += ':';
    text += kLowerHexDigits[byte >> 4];
    text += kLowerHexDigits[byte & 0xF];
  }
  return text;
}

std::optional<Address> ParseAddress(std::string_view text) {
  if (text.size() != kAddressTextLength) return std::nullopt;
  Address address = 0;
  for (size_t group = 0; group < 6; ++group) {
    // The exact length check keeps these indexes in range: group 5 starts at 15, so its pair is
    // characters 15 and 16, the last two.
    const size_t at = group * 3;
    if (group > 0 && text[at - 1] != ':') return std::nullopt;
    const int high = HexDigitValue(text[at]);
    const int low = HexDigitValue(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Each pair pushes the earlier ones up by eight bits, so the first ends in bits 40-47.
    address = (address << 8) | static_cast<Address>(high * 16 + low);
  }
  return address;
}

}  // namespace sim
