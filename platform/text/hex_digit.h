// The value of one hexadecimal digit of narrow or wide text, for the parsers of addresses and
// identifiers written as hexadecimal text.
#pragma once

namespace zel::text {

// 0-15 for a digit of either case, -1 for anything else.
template <typename Char>
constexpr int HexDigitValue(Char c) {
  if (c >= Char('0') && c <= Char('9')) return c - Char('0');
  if (c >= Char('a') && c <= Char('f')) return c - Char('a') + 10;
  if (c >= Char('A') && c <= Char('F')) return c - Char('A') + 10;
  return -1;
}

}  // namespace zel::text
