// Element headers written and read as the SDP data element format defines them.
#include "sim/sdp_element.h"

namespace sim {
namespace {
// Packs and unpacks the header byte of an SDP data element, with the type in the upper five bits
// and a size index in the lower three. AppendSdpHeader writes the header and any length field but
// not the value, which the caller must append next with exactly the stated length. ReadSdpElement
// goes the other way and returns positions within the data rather than a copy, so its result is of
// use only together with that data.
constexpr std::uint8_t Header(SdpType type, std::uint8_t sizeIndex) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(type) << 3 | sizeIndex);
}

// Index n stands for 2^n bytes, which ReadSdpElement reverses with a shift.
std::optional<std::uint8_t> FixedSizeIndex(std::size_t length) {
  switch (length) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    default: return std::nullopt;
  }
}
}  // namespace

void AppendBigEndian(SdpBytes& out, std::uint64_t value, std::size_t bytes) {
  // Counts down from the highest byte: 0x1105 in 2 bytes gives 11 05. The test comes before the
  // decrement, so the unsigned index ends the loop at 0 without wrapping.
  for (std::size_t i = bytes; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool AppendSdpHeader(SdpBytes& out, SdpType type, std::size_t length) {
  switch (type) {
    case SdpType::Nil:
      if (length != 0) return false;
      out.push_back(Header(type, 0));
      return true;
    case SdpType::Text:
    case SdpType::Sequence:
    case SdpType::Alternative:
    case SdpType::Url:
      // The shortest length field that fits is used. A text of 300 bytes gets 26 01 2C: type 4,
      // index 6, then 300 in two bytes.
      if (length <= 0xFF) {
        out.push_back(Header(type, 5));
        AppendBigEndian(out, length, 1);
      } else if (length <= 0xFFFF) {
        out.push_back(Header(type, 6));
        AppendBigEndian(out, length, 2);
      } else if (length <= 0xFFFFFFFFu) {
        out.push_back(Header(type, 7));
        AppendBigEndian(out, length, 4);
      } else {
        return false;
      }
      return true;
    case SdpType::Boolean:
      if (length != 1) return false;
      out.push_back(Header(type, 0));
      return true;
    case SdpType::Unsigned:
    case SdpType::Signed:
    case SdpType::Uuid: {
      const std::optional<std::uint8_t> index = FixedSizeIndex(length);
      // UUIDs come in 2, 4 or 16 bytes only, while numbers may have any of the five sizes.
      if (!index || (type == SdpType::Uuid && (length == 1 || length == 8))) return false;
      out.push_back(Header(type, *index));
      return true;
    }
  }
  // Reached only for a type value outside the enumerators.
  return false;
}

std::optional<SdpElement> ReadSdpElement(std::span<const std::uint8_t> data, std::size_t offset) {
  // Also ensures that offset + 1 is at most the data's size, so the subtractions below cannot
  // wrap.
  if (offset >= data.size()) return std::nullopt;
  const std::uint8_t header = data[offset];
  SdpElement e;
  // Not checked against SdpType, so codes above 8 are passed on to the caller.
  e.typeCode = header >> 3;
  std::size_t at = offset + 1;
  const std::uint8_t sizeIndex = header & 0x07;
  // Needs its own case, because size index 0 otherwise means a one-byte value.
  if (header == 0) {
    e.length = 0;  // nil carries no value
  } else if (sizeIndex <= 4) {
    e.length = std::size_t{1} << sizeIndex;
  } else {
    // Indexes 5, 6 and 7 give length fields of 1, 2 and 4 bytes.
    const std::size_t lengthBytes = std::size_t{1} << (sizeIndex - 5);
    if (data.size() - at < lengthBytes) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) length = length << 8 | data[at + i];
    at += lengthBytes;
    e.length = length;
  }
  // Compares with the bytes that are left instead of adding to the position, so a stated length of
  // 0xFFFFFFFF cannot overflow the sum.
  if (data.size() - at < e.length) return std::nullopt;
  e.valueOffset = at;
  return e;
}

}  // namespace sim
