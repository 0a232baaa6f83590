// The SDP attribute block of tBT_SERVICE_INFO, made from the attribute values a device sends
// (each one SDP data element). The values come from outside, so every length is checked
// against the data and the block, and a malformed attribute is left out, never half written.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "package/sdk/orv_api.h"
#include "sim/service.h"

namespace zel::package::sdk {

// Sequences nested deeper than this are malformed here.
inline constexpr int kSdpBlockMaxDepth = 32;

// Appends the attribute in block element form. False, with `out` as it was, unless the value
// is exactly one well-formed data element within the depth and the form's 12-bit value and
// 16-bit sequence lengths.
bool AppendSdpBlockElement(std::uint16_t attributeId, std::span<const std::uint8_t> dataElement,
                           std::vector<std::uint8_t>& out);

// Writes the whole block (length, then the elements in attribute order), zeroing what is
// left. Attributes that are malformed or no longer fit are left out; answers how many went in.
size_t EncodeSdpAttributeBlock(const sim::SdpAttributes& attributes, std::span<BYTE, ORV_SDP_ATTRIBUTES_LEN> block);

}  // namespace zel::package::sdk
