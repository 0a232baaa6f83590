// The attribute tree read from a service record's SDP attribute block. The block comes from
// the device, so every length is checked against its range and the tree's fixed buffer, and a
// malformed element stops the reading with the elements completed before it kept.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

inline constexpr size_t SDP_ATTR_TREE_BYTES = 5000;
// The first bytes hold the head and tail of the top-level list; nodes are taken from here on.
inline constexpr size_t SDP_ATTR_FIRST_NODE = 26;
inline constexpr size_t SDP_ATTR_NODE_BYTES = 28;
// The top level is depth 0; a sequence or alternative at this depth has no room for elements.
inline constexpr int SDP_ATTR_MAX_DEPTH = 6;
// At most this many element bytes follow the block's 16-bit length.
inline constexpr size_t SDP_ATTR_BLOCK_ELEMENTS_MAX = ORV_SDP_ATTRIBUTES_LEN - 2;

inline constexpr BYTE SDP_ATTR_TYPE_SEQUENCE = 6;
inline constexpr BYTE SDP_ATTR_TYPE_ALTERNATIVE = 7;

// A node is the offset of its 28 bytes in the tree's buffer; 0 is no node. Node layout:
// next sibling (32 bits), attribute id (16), descriptor (16: type in the high 4 bits, value
// length in the low 12), then the head and tail of the child list (sequence, alternative) or
// a value of up to 4 bytes. A longer value follows the node, in its length rounded up to 4.
using SdpAttrNode = std::uint32_t;

struct SdpAttributeTree {
  std::unique_ptr<BYTE[]> buffer;  // SDP_ATTR_TREE_BYTES, or null for an empty tree
  size_t used = 0;                 // the next free offset
};

// Reads the block (its length, at most SDP_ATTR_BLOCK_ELEMENTS_MAX bytes) into a fresh tree,
// freeing a previous one. ERROR_SUCCESS; ERROR_NOT_ENOUGH_MEMORY with an empty tree;
// ERROR_INVALID_DATA when the block's length overstates it or an element is malformed, too deep
// or does not fit (the tree then holds the top-level elements completed before it).
DWORD LoadAttributeList(SdpAttributeTree& tree, std::span<const BYTE, ORV_SDP_ATTRIBUTES_LEN> block);
// Parses length bytes of elements into the child list of parent (0: the top-level list).
// The position after the last element; nullptr when the range is malformed, deeper than
// SDP_ATTR_MAX_DEPTH or the buffer is full. An empty range answers data.
const BYTE* ParseAttributeList(SdpAttributeTree& tree, const BYTE* data, size_t length, SdpAttrNode parent,
                               int depth);
// The first top-level node with the attribute id, or 0.
SdpAttrNode FindAttribute(const SdpAttributeTree& tree, WORD wAttributeId);
void FreeAttributeList(SdpAttributeTree& tree);

// Reading nodes of a loaded tree; 0 or empty for node 0.
SdpAttrNode FirstAttribute(const SdpAttributeTree& tree);
SdpAttrNode NextAttribute(const SdpAttributeTree& tree, SdpAttrNode node);
SdpAttrNode FirstChildAttribute(const SdpAttributeTree& tree, SdpAttrNode node);
WORD AttributeId(const SdpAttributeTree& tree, SdpAttrNode node);
BYTE AttributeType(const SdpAttributeTree& tree, SdpAttrNode node);
WORD AttributeValueLength(const SdpAttributeTree& tree, SdpAttrNode node);
// The value's bytes as given (its length); empty for sequences and alternatives.
std::span<const BYTE> AttributeValue(const SdpAttributeTree& tree, SdpAttrNode node);
