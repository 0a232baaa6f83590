// A service search as the package's stack driver answers it: the device's records that hold
// every asked UUID, with the asked attributes (all when none are asked), each value already in
// the form the client's discovery database keeps (numbers little-endian as the host holds them,
// UUIDs shortened onto the base UUID, text bytes, sequences as a list of children).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/remote_device.h"
#include "sim/sdp_record.h"

namespace sim {

inline constexpr int kNoDriverSdpNode = -1;

struct DriverSdpAttribute {
  std::uint16_t id = 0;  // 0 for the children of a sequence
  std::uint16_t lengthAndType = 0;  // type in bits 15-12, value length in bits 11-0
  SdpBytes value;  // empty for sequences and alternatives, whose children follow instead
  int firstChild = kNoDriverSdpNode;  // index into DriverSdpSearchResult::attributes
  int next = kNoDriverSdpNode;
  bool HasChildren() const;  // a sequence or an alternative
};

struct DriverSdpRecord {
  int firstAttribute = kNoDriverSdpNode;
};

struct DriverSdpSearchResult {
  std::vector<DriverSdpRecord> records;  // only records with at least one attribute
  std::vector<DriverSdpAttribute> attributes;
};

// Values the driver cannot express are left out as the client's own parser leaves them out: a
// UUID or boolean of a length it cannot have, a sequence nested five levels deep. A value that
// does not decode ends its record's attributes there.
DriverSdpSearchResult DriverSdpSearch(const RemoteDevice& device, const std::vector<SdpUuid128>& uuids,
                                      const std::vector<std::uint16_t>& attributeIds);

}  // namespace sim
