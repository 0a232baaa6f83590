// Text typed through the HID role: each character as the virtual key that makes it on a US
// keyboard, and whether Shift goes with it.
#pragma once

#include <cstdint>
#include <optional>

namespace zelcfg {

struct TypedKey {
  std::uint8_t virtualKey;
  bool shift;
};

// Printable ASCII, space, tab and line feed (as Return); nothing for any other character.
std::optional<TypedKey> KeyForCharacter(char c);

}  // namespace zelcfg
