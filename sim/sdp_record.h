// A service's SDP record as the device hands it out: its attributes encoded as one sequence,
// and the service search that decides whether a record matches a UUID.
#pragma once

#include <array>
#include <cstdint>

#include "sim/sdp_element.h"
#include "sim/service.h"

namespace sim {

// A UUID in its 128-bit form, big-endian as on the air.
using SdpUuid128 = std::array<std::uint8_t, 16>;
// 16- and 32-bit UUIDs sit in the first four bytes of the Bluetooth base UUID.
SdpUuid128 SdpUuidFromShort(std::uint32_t shortUuid);

// One sequence of (attribute id as a 16-bit unsigned integer, value) pairs in ascending id
// order. The values are copied as given, so a malformed value stays malformed inside.
SdpBytes EncodeSdpRecord(const SdpAttributes& attributes);

// True when the UUID occurs in any attribute value, nested or not, as a service search
// pattern matches a record. A value that stops decoding is searched up to that point.
bool SdpAttributesContainUuid(const SdpAttributes& attributes, const SdpUuid128& uuid);

}  // namespace sim
