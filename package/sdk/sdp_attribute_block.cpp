// SDP data elements (type in the high 5 bits of the first byte, size index in the low 3;
// numbers most significant byte first) turned into the block's elements (4-bit type, 12-bit
// length, numbers least significant byte first, values padded to 4 bytes).
#include "package/sdk/sdp_attribute_block.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace zel::package::sdk {
namespace {

// Re-encodes device-sent SDP values into the fixed-size block of a service record.
// EncodeSdpAttributeBlock offers each attribute to AppendSdpBlockElement, which runs the recursive
// EncodeElement and rolls the output back if it fails. EncodeElement itself may leave partial
// output behind, so it should be reached through that wrapper.
enum SdpType : std::uint8_t {
  kNil = 0, kUnsigned = 1, kSigned = 2, kUuid = 3, kText = 4, kBool = 5, kSequence = 6, kAlternative = 7, kUrl = 8,
};

constexpr size_t kBlockElementsMax = ORV_SDP_ATTRIBUTES_LEN - 2;  // after the 16-bit length
constexpr size_t kValueLengthMax = 0xFFF;
constexpr size_t kNestedLengthMax = 0xFFFF;

void PutLe16(std::vector<std::uint8_t>& out, size_t at, size_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void AppendLe16(std::vector<std::uint8_t>& out, size_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Says whether the size index or decoded length suits the type; types above kUrl are refused.
// Numbers take indexes 0 to 4 (1 to 16 bytes), while text, URLs and sequences need an explicit
// length, index 5 or more.
bool SizeFits(std::uint8_t type, std::uint8_t sizeIndex, size_t length) {
  switch (type) {
    case kNil: return sizeIndex == 0;
    case kUnsigned:
    case kSigned: return sizeIndex <= 4;
    case kUuid: return length == 2 || length == 4 || length == 16;
    case kBool: return length == 1;
    case kText:
    case kSequence:
    case kAlternative:
    case kUrl: return sizeIndex >= 5;
    default: return false;
  }
}

// Encodes the element at data[pos] (which must end by `end`); the position after it, or empty.
std::optional<size_t> EncodeElement(std::span<const std::uint8_t> data, size_t pos, size_t end, std::uint16_t id,
                                    int depth, std::vector<std::uint8_t>& out) {
  if (pos >= end) return std::nullopt;
  const std::uint8_t header = data[pos++];
  const std::uint8_t type = header >> 3;
  const std::uint8_t sizeIndex = header & 7;
  size_t length = 0;
  if (sizeIndex <= 4) {
    // Index 2 means 4 bytes. Nil also has index 0 but carries no value, hence the special case.
    length = type == kNil ? 0 : size_t{1} << sizeIndex;
  } else {
    // Indexes 5, 6 and 7 put a length of 1, 2 or 4 bytes before the value.
    const size_t lengthBytes = size_t{1} << (sizeIndex - 5);
    if (lengthBytes > end - pos) return std::nullopt;
    for (size_t i = 0; i < lengthBytes; ++i) length = length << 8 | data[pos++];
  }
  // Compared with the bytes left rather than by adding to pos, so a huge length cannot wrap
  // around.
  if (!SizeFits(type, sizeIndex, length) || length > end - pos) return std::nullopt;

  AppendLe16(out, id);
  if (type == kSequence || type == kAlternative) {
    // Bounds the recursion, which input from a device would otherwise control.
    if (depth >= kSdpBlockMaxDepth) return std::nullopt;
    AppendLe16(out, static_cast<size_t>(type) << 12);
    const size_t lengthAt = out.size();
    // Holds the place of the nested length, known only once the children are encoded. For 35 03 19
    // 11 0B the child becomes 00 00 02 30 0B 11 00 00, so 8 is patched in, not the source's 3.
    AppendLe16(out, 0);
    const size_t nestedEnd = pos + length;
    while (pos < nestedEnd) {
      const std::optional<size_t> next = EncodeElement(data, pos, nestedEnd, 0, depth + 1, out);
      if (!next) return std::nullopt;
      pos = *next;
    }
    const size_t nested = out.size() - lengthAt - 2;
    if (nested > kNestedLengthMax) return std::nullopt;
    PutLe16(out, lengthAt, nested);
    return nestedEnd;
  }
  if (length > kValueLengthMax) return std::nullopt;
  AppendLe16(out, static_cast<size_t>(type) << 12 | length);
  const size_t valueAt = out.size();
  out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
             data.begin() + static_cast<std::ptrdiff_t>(pos + length));
  // A 16-byte UUID keeps its byte order; only the 2- and 4-byte forms are reversed as numbers.
  const bool number = type == kUnsigned || type == kSigned || (type == kUuid && length <= 4);
  if (number) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(valueAt), out.end());
  // The length field keeps the true size: a 2-byte value takes 4 bytes here, a 6-byte text stays
  // at 6.
  out.resize(valueAt + std::max<size_t>(length, 4), 0);
  return pos + length;
}

}  // namespace

bool AppendSdpBlockElement(std::uint16_t attributeId, std::span<const std::uint8_t> dataElement,
                           std::vector<std::uint8_t>& out) {
  const size_t before = out.size();
  const std::optional<size_t> end = EncodeElement(dataElement, 0, dataElement.size(), attributeId, 0, out);
  // Bytes left over after the element also make the value malformed.
  if (end && *end == dataElement.size()) return true;
  out.resize(before);
  return false;
}

size_t EncodeSdpAttributeBlock(const sim::SdpAttributes& attributes, std::span<BYTE, ORV_SDP_ATTRIBUTES_LEN> block) {
  std::vector<std::uint8_t> elements;
  size_t written = 0;
  for (const auto& [id, value] : attributes) {
    const size_t before = elements.size();
    if (!AppendSdpBlockElement(id, value, elements)) continue;
    if (elements.size() > kBlockElementsMax) {
      // Only this attribute is dropped; a smaller one after it may still fit.
      elements.resize(before);
      continue;
    }
    ++written;
  }
  std::fill(block.begin(), block.end(), BYTE{0});
  block[0] = static_cast<BYTE>(elements.size());
  block[1] = static_cast<BYTE>(elements.size() >> 8);
  std::copy(elements.begin(), elements.end(), block.begin() + 2);
  return written;
}

}  // namespace zel::package::sdk
