// The readable form of an SDP attribute value in a scenario file: one JSON object per data
// element ({"uint16": "0x0019"}, {"uuid16": "0x1105"}, {"text": "Headset"},
// {"seq": [ ... ]}, ...), encoded here into the bytes a device would send.
#pragma once

#include <cstddef>
#include <string>

#include "sim/json_reader.h"
#include "sim/sdp_element.h"

namespace sim {

// Encodes the described element into *out; fails with the member's path when the description
// is malformed, nests deeper than the scenario's limit, or encodes to more than maxBytes.
bool ReadSdpValueDescription(const Json& value, const std::string& path, std::size_t maxBytes,
                             SdpBytes* out, ReadProblem& problem);

}  // namespace sim
