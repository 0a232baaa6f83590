// Fuzzes the SDP attribute block made from device-sent attribute values: any bytes give
// either a rejection that leaves the output alone, or elements that walk cleanly in the
// block form; the whole block never passes its length and leaves the rest zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "package/sdk/sdp_attribute_block.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Walks elements of the block form in [pos, end); the position after them.
size_t Walk(const std::uint8_t* data, size_t pos, size_t end, int depth) {
  Require(depth <= zel::package::sdk::kSdpBlockMaxDepth);
  while (pos < end) {
    Require(end - pos >= 4);
    const std::uint16_t descriptor = Le16(data + pos + 2);
    const unsigned type = descriptor >> 12;
    pos += 4;
    if (type == 6 || type == 7) {
      Require(end - pos >= 2);
      const size_t nested = Le16(data + pos);
      pos += 2;
      Require(nested <= end - pos);
      Require(Walk(data, pos, pos + nested, depth + 1) == pos + nested);
      pos += nested;
    } else {
      Require(type <= 8);
      const size_t length = descriptor & 0xFFF;
      const size_t room = length < 4 ? 4 : length;
      Require(room <= end - pos);
      pos += room;
    }
  }
  return pos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  std::vector<std::uint8_t> out = {0xAB};
  if (zel::package::sdk::AppendSdpBlockElement(0x1234, input, out)) {
    Require(out.size() >= 1 + 6);  // an empty sequence is the smallest element
    Require(Walk(out.data(), 1, out.size(), 0) == out.size());
  } else {
    Require(out.size() == 1 && out[0] == 0xAB);
  }

  // The same bytes cut into attributes at each 0xFF, as a device's record.
  sim::SdpAttributes attributes;
  std::uint16_t id = 0;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0xFF) {
      attributes[id++] = std::vector<std::uint8_t>(data + start, data + i);
      start = i + 1;
    }
  }
  std::vector<BYTE> block(ORV_SDP_ATTRIBUTES_LEN, 0xCC);
  const size_t written =
      zel::package::sdk::EncodeSdpAttributeBlock(attributes, std::span<BYTE, ORV_SDP_ATTRIBUTES_LEN>(block.data(), block.size()));
  Require(written <= attributes.size());
  const size_t length = Le16(block.data());
  Require(length <= ORV_SDP_ATTRIBUTES_LEN - 2);
  Require(Walk(block.data(), 2, 2 + length, 0) == 2 + length);
  for (size_t i = 2 + length; i < block.size(); ++i) Require(block[i] == 0);
  return 0;
}
