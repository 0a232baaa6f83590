// Fuzzes the attribute tree read from a record's SDP block: any block loads to a clear result,
// every node and value stays inside the tree's buffer, nesting stays within the depth limit,
// and a failed load keeps only complete top-level elements.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "api/apps_services_bip.h"
#include "api/sdp_attribute_list.h"
#include "platform/base/win_error.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}

// Walks a list, checking each node against the buffer; the number of nodes.
size_t Walk(const SdpAttributeTree& tree, SdpAttrNode first, int depth) {
  Require(depth <= SDP_ATTR_MAX_DEPTH + 1);
  size_t nodes = 0;
  for (SdpAttrNode node = first; node != 0; node = NextAttribute(tree, node)) {
    Require(node >= SDP_ATTR_FIRST_NODE && node + SDP_ATTR_NODE_BYTES <= tree.used);
    Require(++nodes <= SDP_ATTR_TREE_BYTES / SDP_ATTR_NODE_BYTES);
    const auto value = AttributeValue(tree, node);
    if (!value.empty()) {
      Require(value.data() >= tree.buffer.get() && value.data() + value.size() <= tree.buffer.get() + tree.used);
    }
    nodes += Walk(tree, FirstChildAttribute(tree, node), depth + 1);
  }
  return nodes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  tBT_SERVICE_INFO record;
  std::copy_n(data, std::min(size, sizeof record.abSdpAttributes), record.abSdpAttributes);
  SdpAttributeTree tree;
  const DWORD rc = LoadAttributeList(tree, std::span<const BYTE, ORV_SDP_ATTRIBUTES_LEN>(record.abSdpAttributes));
  Require(rc == ERROR_SUCCESS || rc == ERROR_INVALID_DATA);
  Require(tree.used <= SDP_ATTR_TREE_BYTES);
  Walk(tree, FirstAttribute(tree), 0);
  const SdpAttrNode features = FindAttribute(tree, BIP_SUPPORTED_FEATURES_ATTRIBUTE);
  Require(features == 0 || AttributeId(tree, features) == BIP_SUPPORTED_FEATURES_ATTRIBUTE);
  FreeAttributeList(tree);
  Require(FirstAttribute(tree) == 0);
  ZELAPPS_GetBipFeatures(record);
  return 0;
}
