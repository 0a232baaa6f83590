// SDP data elements as the world's devices send them: encoding of element headers (type,
// size index, big-endian length) and a bounded reader for walking values that may be malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

using SdpBytes = std::vector<std::uint8_t>;

enum class SdpType : std::uint8_t {
  Nil = 0,
  Unsigned = 1,
  Signed = 2,
  Uuid = 3,
  Text = 4,
  Boolean = 5,
  Sequence = 6,
  Alternative = 7,
  Url = 8,
};

// Appends the header of an element whose value is `length` bytes. Numbers, UUIDs and booleans
// take the fixed size indexes (1, 2, 4, 8, 16 bytes); text, URLs, sequences and alternatives
// a 1-, 2- or 4-byte length; nil has no value. False (nothing appended) for a length the
// type cannot have.
bool AppendSdpHeader(SdpBytes& out, SdpType type, std::size_t length);
// Appends `value` big-endian in `bytes` bytes (1 to 8).
void AppendBigEndian(SdpBytes& out, std::uint64_t value, std::size_t bytes);

struct SdpElement {
  std::uint8_t typeCode = 0;  // bits 7-3 of the header
  std::size_t valueOffset = 0;  // where the value starts in the data
  std::size_t length = 0;  // value bytes
  std::size_t End() const { return valueOffset + length; }
};

// The element starting at `offset`; empty when its header, length or value runs past the data.
std::optional<SdpElement> ReadSdpElement(std::span<const std::uint8_t> data, std::size_t offset);

}  // namespace sim
