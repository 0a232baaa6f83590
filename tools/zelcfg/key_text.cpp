// The US layout's characters as virtual keys.
#include "tools/zelcfg/key_text.h"

#include <string_view>

namespace zelcfg {
namespace {

struct Punctuation {
  char plain;
  char shifted;
  std::uint8_t virtualKey;
};

constexpr Punctuation kPunctuation[] = {
    {'-', '_', 0xBD}, {'=', '+', 0xBB}, {'[', '{', 0xDB}, {']', '}', 0xDD}, {'\\', '|', 0xDC}, {';', ':', 0xBA},
    {'\'', '"', 0xDE}, {'`', '~', 0xC0}, {',', '<', 0xBC}, {'.', '>', 0xBE}, {'/', '?', 0xBF},
};
// The shifted digits, from '0' to '9'.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

}  // namespace

std::optional<TypedKey> KeyForCharacter(char c) {
  if (c >= 'a' && c <= 'z') return TypedKey{static_cast<std::uint8_t>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return TypedKey{static_cast<std::uint8_t>(c), true};
  if (c >= '0' && c <= '9') return TypedKey{static_cast<std::uint8_t>(c), false};
  if (const size_t digit = kShiftedDigits.find(c); digit != std::string_view::npos)
    return TypedKey{static_cast<std::uint8_t>('0' + digit), true};
  if (c == ' ') return TypedKey{0x20, false};
  if (c == '\t') return TypedKey{0x09, false};
  if (c == '\n') return TypedKey{0x0D, false};
  for (const Punctuation& p : kPunctuation) {
    if (c == p.plain) return TypedKey{p.virtualKey, false};
    if (c == p.shifted) return TypedKey{p.virtualKey, true};
  }
  return std::nullopt;
}

}  // namespace zelcfg
