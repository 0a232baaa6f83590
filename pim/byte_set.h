// A set of byte values, for the scans of the readers that stop at any of a few characters:
// one table look-up per byte instead of a comparison per member.
#pragma once

#include <array>
#include <string_view>

class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (const char c : bytes) m_members[static_cast<unsigned char>(c)] = true;
  }
  constexpr ByteSet With(char c) const {
    ByteSet set = *this;
    set.m_members[static_cast<unsigned char>(c)] = true;
    return set;
  }
  // With the terminator too, so that a scan of a text stops at its end.
  constexpr ByteSet WithTerminator() const { return With('\0'); }
  constexpr bool Has(char c) const { return m_members[static_cast<unsigned char>(c)]; }
  // The first byte from p on that is in the set, which must hold the terminator.
  const char* Find(const char* p) const {
    while (!Has(*p)) ++p;
    return p;
  }

 private:
  std::array<bool, 256> m_members{};
};
