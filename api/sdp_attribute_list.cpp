// Reading the SDP attribute block into the attribute tree; the buffer is addressed by offsets
// and read byte-wise, since nodes start off any natural boundary.
#include "api/sdp_attribute_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/win_error.h"

namespace {

// Copies a length-prefixed block of attribute elements into one fixed buffer, where nodes refer to
// each other by offset instead of pointer. LoadAttributeList sets up the buffer and starts
// ParseAttributeList, which takes space by advancing the used count, calls itself for nested
// elements and links each node once it is complete. The readers then walk the sibling and child
// links, and IsNode checks an offset before they touch a node. All offsets and value spans depend
// on the buffer, so they end with the next load or free.
constexpr size_t kNextAt = 0;
constexpr size_t kIdAt = 4;
constexpr size_t kDescriptorAt = 6;
constexpr size_t kChildHeadAt = 8;
constexpr size_t kChildTailAt = 12;
// Shares offset 8 with the child list's head. The node's type decides which of the two is there,
// so readers test IsNested before using either.
constexpr size_t kInlineValueAt = 8;
constexpr size_t kInlineValueBytes = 4;
// The top-level list's head and tail live where a node's child list does, at offset 0.
constexpr size_t kTopListAt = 0;
constexpr size_t kTopHeadAt = 0;
constexpr size_t kTopTailAt = 4;
constexpr size_t kElementHeaderBytes = 4;
constexpr size_t kNestedLengthBytes = 2;

// The block is little-endian on any host, while Get and Put keep the tree's fields in host order.
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

std::uint32_t Get32(const SdpAttributeTree& tree, size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, tree.buffer.get() + at, sizeof value);
  return value;
}
void Put32(SdpAttributeTree& tree, size_t at, std::uint32_t value) {
  std::memcpy(tree.buffer.get() + at, &value, sizeof value);
}
WORD Get16(const SdpAttributeTree& tree, size_t at) {
  WORD value = 0;
  std::memcpy(&value, tree.buffer.get() + at, sizeof value);
  return value;
}
void Put16(SdpAttributeTree& tree, size_t at, WORD value) { std::memcpy(tree.buffer.get() + at, &value, sizeof value); }

// 5 becomes 8, and 8 stays 8.
size_t RoundUp4(size_t n) { return (n + 3) & ~size_t{3}; }

bool IsNested(BYTE type) { return type == SDP_ATTR_TYPE_SEQUENCE || type == SDP_ATTR_TYPE_ALTERNATIVE; }

// New nodes go to the end of their list, so that the tree keeps the block's order.
void AppendNode(SdpAttributeTree& tree, SdpAttrNode parent, SdpAttrNode node) {
  // For parent 0 the head and tail are at 0 and 4; for a parent at 26 they are at 34 and 38.
  const size_t headAt = parent == 0 ? kTopListAt + kTopHeadAt : parent + kChildHeadAt;
  const size_t tailAt = parent == 0 ? kTopListAt + kTopTailAt : parent + kChildTailAt;
  const SdpAttrNode tail = Get32(tree, tailAt);
  if (tail == 0)
    Put32(tree, headAt, node);
  else
    Put32(tree, tail + kNextAt, node);
  Put32(tree, tailAt, node);
}

// A range test only: an offset into the middle of a node passes too, so callers must use offsets
// obtained from the tree.
bool IsNode(const SdpAttributeTree& tree, SdpAttrNode node) {
  return tree.buffer != nullptr && node >= SDP_ATTR_FIRST_NODE && node + SDP_ATTR_NODE_BYTES <= tree.used;
}

}  // namespace

DWORD LoadAttributeList(SdpAttributeTree& tree, std::span<const BYTE, ORV_SDP_ATTRIBUTES_LEN> block) {
  FreeAttributeList(tree);
  // The trailing () zeroes the buffer. New nodes rely on it, since their next link and child list
  // are never cleared explicitly.
  tree.buffer.reset(new (std::nothrow) BYTE[SDP_ATTR_TREE_BYTES]());
  if (tree.buffer == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  tree.used = SDP_ATTR_FIRST_NODE;
  const size_t declared = Le16(block.data());
  const size_t length = std::min(declared, SDP_ATTR_BLOCK_ELEMENTS_MAX);
  const BYTE* parsed = ParseAttributeList(tree, block.data() + 2, length, 0, 0);
  // An overstated length is still parsed up to the limit, so the complete elements are kept, but
  // the result reports the block as invalid.
  return parsed != nullptr && declared == length ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

const BYTE* ParseAttributeList(SdpAttributeTree& tree, const BYTE* data, size_t length, SdpAttrNode parent,
                               int depth) {
  // The depth is tested before the empty range, so even an empty sequence at depth 6 fails, its
  // contents being depth 7.
  if (depth > SDP_ATTR_MAX_DEPTH || tree.buffer == nullptr) return nullptr;
  if (length == 0) return data;
  if (data == nullptr || (parent != 0 && !IsNode(tree, parent))) return nullptr;
  const BYTE* pos = data;
  const BYTE* const end = data + length;
  while (pos < end) {
    if (static_cast<size_t>(end - pos) < kElementHeaderBytes) return nullptr;
    const WORD id = Le16(pos);
    const WORD descriptor = Le16(pos + 2);
    // A descriptor of 0x100A means type 1 with a value of 10 bytes.
    const BYTE type = static_cast<BYTE>(descriptor >> 12);
    const size_t valueLength = descriptor & 0x0FFF;
    const size_t free = tree.used < SDP_ATTR_TREE_BYTES ? SDP_ATTR_TREE_BYTES - tree.used : 0;
    // Tested before anything is written: a 10-byte value needs 28 + 12 = 40 free bytes.
    if (free < SDP_ATTR_NODE_BYTES + RoundUp4(valueLength)) return nullptr;
    pos += kElementHeaderBytes;

    const SdpAttrNode node = static_cast<SdpAttrNode>(tree.used);
    if (IsNested(type)) {
      if (static_cast<size_t>(end - pos) < kNestedLengthBytes) return nullptr;
      // A nested element's extent comes from this separate 16-bit length; the low 12 bits of its
      // descriptor are merely stored.
      const size_t nestedLength = Le16(pos);
      pos += kNestedLengthBytes;
      if (nestedLength > static_cast<size_t>(end - pos)) return nullptr;
      // The node's space must be taken before the recursion: children are placed after it, and
      // IsNode accepts it as a parent only once used covers it.
      tree.used += SDP_ATTR_NODE_BYTES;
      Put16(tree, node + kIdAt, id);
      Put16(tree, node + kDescriptorAt, descriptor);
      if (ParseAttributeList(tree, pos, nestedLength, node, depth + 1) == nullptr) return nullptr;
      pos += nestedLength;
    } else {
      // The block gives a short value at least 4 bytes, so a 1-byte value advances by 4. A 6-byte
      // value advances by 6 here but takes 8 in the tree.
      const size_t stored = std::max(valueLength, kInlineValueBytes);
      if (stored > static_cast<size_t>(end - pos)) return nullptr;
      tree.used += SDP_ATTR_NODE_BYTES;
      Put16(tree, node + kIdAt, id);
      Put16(tree, node + kDescriptorAt, descriptor);
      if (valueLength <= kInlineValueBytes) {
        std::memcpy(tree.buffer.get() + node + kInlineValueAt, pos, kInlineValueBytes);
      } else {
        std::memcpy(tree.buffer.get() + node + SDP_ATTR_NODE_BYTES, pos, valueLength);
        tree.used += RoundUp4(valueLength);
      }
      pos += stored;
    }
    // Linking comes last, so an element that failed halfway, with its children, is never reachable
    // from the list.
    AppendNode(tree, parent, node);
  }
  return pos;
}

SdpAttrNode FindAttribute(const SdpAttributeTree& tree, WORD wAttributeId) {
  for (SdpAttrNode node = FirstAttribute(tree); node != 0; node = NextAttribute(tree, node))
    if (AttributeId(tree, node) == wAttributeId) return node;
  return 0;
}

void FreeAttributeList(SdpAttributeTree& tree) {
  tree.buffer.reset();
  tree.used = 0;
}

SdpAttrNode FirstAttribute(const SdpAttributeTree& tree) {
  return tree.buffer == nullptr ? 0 : Get32(tree, kTopListAt + kTopHeadAt);
}

SdpAttrNode NextAttribute(const SdpAttributeTree& tree, SdpAttrNode node) {
  return IsNode(tree, node) ? Get32(tree, node + kNextAt) : 0;
}

SdpAttrNode FirstChildAttribute(const SdpAttributeTree& tree, SdpAttrNode node) {
  return IsNode(tree, node) && IsNested(AttributeType(tree, node)) ? Get32(tree, node + kChildHeadAt) : 0;
}

WORD AttributeId(const SdpAttributeTree& tree, SdpAttrNode node) {
  return IsNode(tree, node) ? Get16(tree, node + kIdAt) : 0;
}

BYTE AttributeType(const SdpAttributeTree& tree, SdpAttrNode node) {
  return IsNode(tree, node) ? static_cast<BYTE>(Get16(tree, node + kDescriptorAt) >> 12) : 0;
}

WORD AttributeValueLength(const SdpAttributeTree& tree, SdpAttrNode node) {
  return IsNode(tree, node) ? static_cast<WORD>(Get16(tree, node + kDescriptorAt) & 0x0FFF) : 0;
}

std::span<const BYTE> AttributeValue(const SdpAttributeTree& tree, SdpAttrNode node) {
  if (!IsNode(tree, node) || IsNested(AttributeType(tree, node))) return {};
  const size_t length = AttributeValueLength(tree, node);
  // The threshold must match the one in ParseAttributeList, which decided where the value was put.
  const size_t at = length <= kInlineValueBytes ? node + kInlineValueAt : node + SDP_ATTR_NODE_BYTES;
  return {tree.buffer.get() + at, length};
}
