// Record encoding and the UUID search of a service search request.
#include "sim/sdp_record.h"

#include <algorithm>

namespace sim {
namespace {
constexpr SdpUuid128 kBaseUuid = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
// Deeper values are not searched; no real record nests this far.
constexpr int kMaxSearchDepth = 32;

// Brings a UUID of any encoded width to the 128-bit form, so a search matches across widths. Bytes
// 11 05 fold to 0x1105 and become 00 00 11 05 followed by the base tail. Any other length yields
// nullopt, which compares unequal to every UUID.
std::optional<SdpUuid128> UuidValue(std::span<const std::uint8_t> value) {
  if (value.size() == 16) {
    SdpUuid128 uuid;
    std::copy(value.begin(), value.end(), uuid.begin());
    return uuid;
  }
  if (value.size() != 2 && value.size() != 4) return std::nullopt;
  std::uint32_t shortUuid = 0;
  for (std::uint8_t b : value) shortUuid = shortUuid << 8 | b;
  return SdpUuidFromShort(shortUuid);
}

// Walks sibling elements in order and descends into containers before moving on. A match ahead of
// a malformed element has already returned true; after one, the next offset is unknown, so this
// level ends.
bool ElementsContainUuid(std::span<const std::uint8_t> data, const SdpUuid128& uuid, int depth) {
  if (depth > kMaxSearchDepth) return false;
  std::size_t at = 0;
  while (at < data.size()) {
    const std::optional<SdpElement> e = ReadSdpElement(data, at);
    if (!e) return false;
    const auto value = data.subspan(e->valueOffset, e->length);
    const auto type = static_cast<SdpType>(e->typeCode);
    if (type == SdpType::Uuid && UuidValue(value) == uuid) return true;
    if ((type == SdpType::Sequence || type == SdpType::Alternative) &&
        ElementsContainUuid(value, uuid, depth + 1)) {
      return true;
    }
    at = e->End();
  }
  return false;
}
}  // namespace

SdpUuid128 SdpUuidFromShort(std::uint32_t shortUuid) {
  SdpUuid128 uuid = kBaseUuid;
  // The shifts run 24, 16, 8, 0, so 0x110B fills the first four bytes with 00 00 11 0B.
  for (int i = 0; i < 4; ++i) uuid[i] = static_cast<std::uint8_t>(shortUuid >> (24 - 8 * i));
  return uuid;
}

SdpBytes EncodeSdpRecord(const SdpAttributes& attributes) {
  SdpBytes body;
  for (const auto& [id, value] : attributes) {
    AppendSdpHeader(body, SdpType::Unsigned, 2);
    AppendBigEndian(body, id, 2);
    body.insert(body.end(), value.begin(), value.end());
  }
  // The body is complete before this point because the sequence header needs its size in bytes.
  SdpBytes record;
  AppendSdpHeader(record, SdpType::Sequence, body.size());
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

bool SdpAttributesContainUuid(const SdpAttributes& attributes, const SdpUuid128& uuid) {
  return std::any_of(attributes.begin(), attributes.end(), [&uuid](const auto& attribute) {
    return ElementsContainUuid(attribute.second, uuid, 0);
  });
}

}  // namespace sim
