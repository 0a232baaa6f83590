// The driver's search: records matched as a service search pattern matches them, and each value
// decoded once into the database form, so the client only copies what it reads.
#include "sim/driver_sdp_search.h"

#include <algorithm>
#include <optional>
#include <span>

namespace sim {
namespace {
constexpr std::uint8_t kTypeUnsigned = 1;
constexpr std::uint8_t kTypeSigned = 2;
constexpr std::uint8_t kTypeUuid = 3;
constexpr std::uint8_t kTypeText = 4;
constexpr std::uint8_t kTypeBoolean = 5;
constexpr std::uint8_t kTypeSequence = 6;
constexpr std::uint8_t kTypeAlternative = 7;
constexpr std::uint8_t kTypeUrl = 8;
constexpr std::size_t kMaxLength = 0x0FFF;  // what 12 bits of length can say
constexpr int kMaxNestLevel = 5;
constexpr SdpUuid128 kBaseUuid = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t v = 0;
  for (std::uint8_t b : bytes) v = v << 8 | b;
  return v;
}

SdpBytes LittleEndian(std::uint32_t value, std::size_t bytes) {
  SdpBytes out;
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

std::uint16_t LengthAndType(std::uint8_t type, std::size_t length) {
  return static_cast<std::uint16_t>(type << 12 | length);
}

enum class Outcome { Stored, Skipped, Malformed };

class TreeBuilder {
 public:
  explicit TreeBuilder(DriverSdpSearchResult& result) : m_result(result) {}

  // Decodes the element at `offset`; on Stored, *index is the new attribute and *end its end.
  Outcome Build(std::span<const std::uint8_t> data, std::size_t offset, std::uint16_t id, int depth, int* index,
                std::size_t* end) {
    const std::optional<SdpElement> e = ReadSdpElement(data, offset);
    if (!e || e->length > kMaxLength) return Outcome::Malformed;
    *end = e->End();
    const auto type = static_cast<std::uint8_t>(e->typeCode & 0x0F);
    const auto value = data.subspan(e->valueOffset, e->length);
    DriverSdpAttribute attribute;
    attribute.id = id;
    attribute.lengthAndType = LengthAndType(type, e->length);
    if (type == kTypeSequence || type == kTypeAlternative) {
      if (depth >= kMaxNestLevel) return Outcome::Skipped;
      return BuildSequence(attribute, value, depth, index);
    }
    if (!LeafValue(type, value, attribute)) return Outcome::Skipped;
    *index = Add(std::move(attribute));
    return Outcome::Stored;
  }

  int Add(DriverSdpAttribute attribute) {
    m_result.attributes.push_back(std::move(attribute));
    return static_cast<int>(m_result.attributes.size()) - 1;
  }

 private:
  Outcome BuildSequence(DriverSdpAttribute attribute, std::span<const std::uint8_t> value, int depth, int* index) {
    const int self = Add(std::move(attribute));
    int last = kNoDriverSdpNode;
    std::size_t at = 0;
    while (at < value.size()) {
      int child = kNoDriverSdpNode;
      std::size_t end = 0;
      const Outcome outcome = Build(value, at, 0, depth + 1, &child, &end);
      if (outcome == Outcome::Malformed) return outcome;
      at = end;
      if (outcome == Outcome::Skipped) continue;
      if (last == kNoDriverSdpNode) {
        m_result.attributes[self].firstChild = child;
      } else {
        m_result.attributes[last].next = child;
      }
      last = child;
    }
    *index = self;
    return Outcome::Stored;
  }

  // False for a value the database does not keep.
  static bool LeafValue(std::uint8_t type, std::span<const std::uint8_t> value, DriverSdpAttribute& attribute) {
    const std::size_t length = value.size();
    switch (type) {
      case kTypeUnsigned:
      case kTypeSigned:
        if (length == 1 || length == 2 || length == 4) {
          attribute.value = LittleEndian(BigEndian(value), length);
        } else {
          attribute.value.assign(value.begin(), value.end());
        }
        return true;
      case kTypeUuid: return UuidValue(value, attribute);
      case kTypeText:
      case kTypeUrl: attribute.value.assign(value.begin(), value.end()); return true;
      case kTypeBoolean:
        if (length != 1) return false;
        attribute.value.assign(value.begin(), value.end());
        return true;
      default:  // nil and types without a value of their own keep their length, but no bytes
        attribute.value.assign(length, 0);
        return true;
    }
  }

  static bool UuidValue(std::span<const std::uint8_t> value, DriverSdpAttribute& attribute) {
    auto shortUuid = [&](std::uint32_t uuid, std::size_t bytes) {
      attribute.value = LittleEndian(uuid, bytes);
      attribute.lengthAndType = LengthAndType(kTypeUuid, bytes);
    };
    if (value.size() == 2) {
      shortUuid(BigEndian(value), 2);
    } else if (value.size() == 4) {
      const std::uint32_t uuid = BigEndian(value);
      shortUuid(uuid, uuid < 0x10000 ? 2 : 4);
    } else if (value.size() == 16) {
      if (std::equal(value.begin() + 4, value.end(), kBaseUuid.begin() + 4)) {
        const bool sixteenBit = value[0] == 0 && value[1] == 0;
        shortUuid(BigEndian(value.first(4)), sixteenBit ? 2 : 4);
      } else {
        attribute.value.assign(value.begin(), value.end());
      }
    } else {
      return false;
    }
    return true;
  }

  DriverSdpSearchResult& m_result;
};

bool Wanted(std::uint16_t id, const std::vector<std::uint16_t>& attributeIds) {
  return attributeIds.empty() || std::find(attributeIds.begin(), attributeIds.end(), id) != attributeIds.end();
}

void AddRecord(const SdpAttributes& attributes, const std::vector<std::uint16_t>& attributeIds,
               DriverSdpSearchResult& result) {
  TreeBuilder builder(result);
  DriverSdpRecord record;
  int last = kNoDriverSdpNode;
  for (const auto& [id, bytes] : attributes) {
    if (!Wanted(id, attributeIds)) continue;
    int index = kNoDriverSdpNode;
    std::size_t end = 0;
    const Outcome outcome = builder.Build(bytes, 0, id, 0, &index, &end);
    if (outcome == Outcome::Malformed) break;
    if (outcome == Outcome::Skipped) continue;
    if (last == kNoDriverSdpNode) {
      record.firstAttribute = index;
    } else {
      result.attributes[last].next = index;
    }
    last = index;
  }
  if (record.firstAttribute != kNoDriverSdpNode) result.records.push_back(record);
}
}  // namespace

bool DriverSdpAttribute::HasChildren() const {
  const auto type = static_cast<std::uint8_t>(lengthAndType >> 12);
  return type == kTypeSequence || type == kTypeAlternative;
}

DriverSdpSearchResult DriverSdpSearch(const RemoteDevice& device, const std::vector<SdpUuid128>& uuids,
                                      const std::vector<std::uint16_t>& attributeIds) {
  DriverSdpSearchResult result;
  for (const Service& service : device.services) {
    const SdpAttributes& attributes = service.sdpAttributes;
    if (attributes.empty()) continue;
    const bool matches = std::all_of(uuids.begin(), uuids.end(),
                                     [&](const SdpUuid128& uuid) { return SdpAttributesContainUuid(attributes, uuid); });
    if (matches) AddRecord(attributes, attributeIds, result);
  }
  return result;
}

}  // namespace sim
