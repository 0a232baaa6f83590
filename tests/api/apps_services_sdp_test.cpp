// The attribute tree read from a record's SDP block: well-formed blocks, the depth limit, a
// full buffer, truncated and overrunning elements, and the imaging features attribute.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "api/apps_services_bip.h"
#include "api/sdp_attribute_list.h"
#include "platform/base/win_error.h"

namespace {

using Bytes = std::vector<BYTE>;

// Low byte first, as the block stores its 16-bit fields. Only the low 16 bits are kept, so a
// larger value loses its top part silently.
void PutLe16(Bytes& out, size_t value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

// A value element: id, descriptor (type, length), the value padded to 4 bytes.
Bytes Value(WORD id, BYTE type, Bytes value) {
  Bytes out;
  PutLe16(out, id);
  // The type fills the top four bits and the length the lower twelve: type 4 with 13 bytes gives
  // 0x400D. A length above 4095 would spill into the type.
  PutLe16(out, static_cast<size_t>(type) << 12 | value.size());
  // Only values shorter than four bytes are padded. Two bytes are stored as four, but thirteen
  // stay thirteen, so the next element may begin at an odd offset.
  const size_t stored = std::max<size_t>(value.size(), 4);
  value.resize(stored, 0);
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

// A container has a six-byte header: id, descriptor with a zero length, then the byte count of its
// children in a field of its own. Two children of 8 bytes each give a count of 16.
Bytes Sequence(WORD id, std::vector<Bytes> children, BYTE type = SDP_ATTR_TYPE_SEQUENCE) {
  Bytes nested;
  for (const Bytes& c : children) nested.insert(nested.end(), c.begin(), c.end());
  Bytes out;
  PutLe16(out, id);
  PutLe16(out, static_cast<size_t>(type) << 12);
  PutLe16(out, nested.size());
  out.insert(out.end(), nested.begin(), nested.end());
  return out;
}

// A sequence holding `levels` sequences inside one another around a leaf.
Bytes Nested(WORD id, int levels) {
  Bytes inner = Value(0, 1, {0x07});
  // Builds from the leaf outwards, and only the outermost sequence, made in the last round, gets
  // the id. With 6 levels the sequences sit at depths 0 to 5 and the leaf at depth 6.
  for (int i = 0; i < levels; ++i) inner = Sequence(i + 1 == levels ? id : 0, {inner});
  return inner;
}

struct Block {
  std::array<BYTE, ORV_SDP_ATTRIBUTES_LEN> bytes{};
  // A view into this block, so the block must outlive whatever reads through it.
  std::span<const BYTE, ORV_SDP_ATTRIBUTES_LEN> span() const { return bytes; }
};

// The block of the elements; declared overrides the length written in front of them.
Block MakeBlock(const std::vector<Bytes>& elements, std::optional<size_t> declared = std::nullopt) {
  Block block;
  // The first two bytes are kept for the length, which does not count itself. Element bytes that
  // do not fit the block are dropped without notice.
  size_t at = 2;
  for (const Bytes& e : elements)
    for (BYTE b : e)
      if (at < block.bytes.size()) block.bytes[at++] = b;
  const size_t length = declared.value_or(at - 2);
  block.bytes[0] = static_cast<BYTE>(length);
  block.bytes[1] = static_cast<BYTE>(length >> 8);
  return block;
}

// Node 0 marks the end of the chain. Only siblings are followed, so ids inside a sequence do not
// appear.
std::vector<WORD> TopLevelIds(const SdpAttributeTree& tree) {
  std::vector<WORD> ids;
  for (SdpAttrNode n = FirstAttribute(tree); n != 0; n = NextAttribute(tree, n)) ids.push_back(AttributeId(tree, n));
  return ids;
}

TEST(SdpAttributeList, WellFormedBlockKeepsOrderValuesAndChildren) {
  const Bytes text = {'F', 'i', 'l', 'e', ' ', 'T', 'r', 'a', 'n', 's', 'f', 'e', 'r'};
  const Block block = MakeBlock({Value(0x0311, 1, {0x0F, 0x00}), Value(0x0100, 4, text),
                                 Sequence(0x0001, {Value(0, 3, {0x06, 0x11}), Value(0, 3, {0x00, 0x11})})});
  SdpAttributeTree tree;
  ASSERT_EQ(LoadAttributeList(tree, block.span()), ERROR_SUCCESS);
  EXPECT_EQ(TopLevelIds(tree), (std::vector<WORD>{0x0311, 0x0100, 0x0001}));

  const SdpAttrNode name = FindAttribute(tree, 0x0100);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(AttributeType(tree, name), 4);
  const auto value = AttributeValue(tree, name);
  // The value comes back with its declared 13 bytes and nothing of the element after it.
  EXPECT_EQ(Bytes(value.begin(), value.end()), text);

  const SdpAttrNode list = FindAttribute(tree, 0x0001);
  EXPECT_TRUE(AttributeValue(tree, list).empty());
  const SdpAttrNode first = FirstChildAttribute(tree, list);
  const SdpAttrNode second = NextAttribute(tree, first);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(NextAttribute(tree, second), 0u);
  // Both children have id 0, so only their values can show that block order was kept.
  EXPECT_EQ(AttributeValue(tree, first)[0], 0x06);
  EXPECT_EQ(AttributeValue(tree, second)[0], 0x00);
  EXPECT_EQ(FindAttribute(tree, 0x1106), 0u) << "children are not searched";
  FreeAttributeList(tree);
  EXPECT_EQ(FirstAttribute(tree), 0u);
}

struct FaultCase {
  const char* name;
  std::vector<Bytes> elements;
  std::optional<size_t> declared;
  std::vector<WORD> keptIds;
};

TEST(SdpAttributeList, MalformedBlocksStopWithTheCompletedTopLevelElements) {
  const Bytes good = Value(0x0004, 1, {0x01});
  // A top-level element that fails anywhere inside is dropped whole, outer header included. In the
  // row with the element past its sequence, the nested length is 4; the child's header uses up all
  // four bytes, so its value lies outside the sequence although it is still in the block.
  const FaultCase cases[] = {
      {"empty block", {}, std::nullopt, {}},
      {"sequence at depth 5 holding a leaf at depth 6", {good, Nested(0x0009, 6)}, std::nullopt, {0x0004, 0x0009}},
      {"sequence at depth 6", {good, Nested(0x0009, 7)}, std::nullopt, {0x0004}},
      {"alternative at depth 6", {good, Sequence(0x0009, {Nested(0, 6)}, SDP_ATTR_TYPE_ALTERNATIVE)}, std::nullopt,
       {0x0004}},
      {"header cut after two bytes", {good, {0x05, 0x00}}, std::nullopt, {0x0004}},
      {"value longer than its range", {good, {0x05, 0x00, 0x08, 0x40, 'a', 'b'}}, std::nullopt, {0x0004}},
      {"short value without its padding", {good, {0x05, 0x00, 0x01, 0x10, 0x01}}, std::nullopt, {0x0004}},
      {"nested length past the range", {good, {0x05, 0x00, 0x00, 0x60, 0x40, 0x00, 0x00}}, std::nullopt, {0x0004}},
      {"nested length missing", {good, {0x05, 0x00, 0x00, 0x60}}, std::nullopt, {0x0004}},
      {"nested element past its sequence",
       {good, {0x05, 0x00, 0x00, 0x60, 0x04, 0x00, 0x00, 0x00, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00}}, std::nullopt,
       {0x0004}},
      {"value of 4095 bytes that is not there", {good, {0x05, 0x00, 0xFF, 0x4F, 0x00, 0x00, 0x00, 0x00}}, std::nullopt,
       {0x0004}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Block block = MakeBlock(c.elements, c.declared);
    SdpAttributeTree tree;
    const DWORD rc = LoadAttributeList(tree, block.span());
    // Derived, not listed: a row counts as well formed when it has no elements or keeps as many as
    // it was given. A new faulty row must therefore expect fewer ids than it has elements.
    const bool wellFormed = c.elements.empty() || c.keptIds.size() == c.elements.size();
    EXPECT_EQ(rc, wellFormed ? ERROR_SUCCESS : ERROR_INVALID_DATA);
    EXPECT_EQ(TopLevelIds(tree), c.keptIds);
  }
}

TEST(SdpAttributeList, LengthBeyondTheBlockReadsOnlyTheBlockAndSaysSo) {
  // The declared 65535 bytes reach far past the block. Reading is limited to the block, and the
  // caller still gets an error along with what was read.
  const Block block = MakeBlock({Value(0x0004, 1, {0x01})}, 0xFFFF);
  SdpAttributeTree tree;
  EXPECT_EQ(LoadAttributeList(tree, block.span()), ERROR_INVALID_DATA);
  ASSERT_FALSE(TopLevelIds(tree).empty());
  EXPECT_EQ(TopLevelIds(tree)[0], 0x0004) << "the real element is kept; the zero filler reads as nil elements";
}

TEST(SdpAttributeList, FullBufferKeepsTheNodesThatFit) {
  // Each element takes 8 block bytes and one 28-byte node; 4974 free bytes hold 177 nodes.
  std::vector<Bytes> elements;
  for (WORD id = 1; id <= 249; ++id) elements.push_back(Value(id, 1, {0x01}));
  const Block block = MakeBlock(elements);
  SdpAttributeTree tree;
  EXPECT_EQ(LoadAttributeList(tree, block.span()), ERROR_INVALID_DATA);
  const std::vector<WORD> ids = TopLevelIds(tree);
  // 177 nodes of 28 bytes take 4956 of the 4974 free bytes; the 18 left are too few for another,
  // so the remaining elements are lost.
  EXPECT_EQ(ids.size(), (SDP_ATTR_TREE_BYTES - SDP_ATTR_FIRST_NODE) / SDP_ATTR_NODE_BYTES);
  // The ids count up from 1, so the last id equals the number of nodes only if none was skipped on
  // the way.
  EXPECT_EQ(ids.back(), ids.size());
  EXPECT_LE(tree.used, SDP_ATTR_TREE_BYTES);
}

TEST(SdpAttributeList, LongValuesReserveTheirRoundedLengthAfterTheNode) {
  const Bytes seven = {1, 2, 3, 4, 5, 6, 7};
  const Block block = MakeBlock({Value(0x0001, 4, seven), Value(0x0002, 1, {9})});
  SdpAttributeTree tree;
  ASSERT_EQ(LoadAttributeList(tree, block.span()), ERROR_SUCCESS);
  // The seven-byte value takes eight bytes behind its node, while the one-byte value adds nothing
  // beyond its node.
  EXPECT_EQ(tree.used, SDP_ATTR_FIRST_NODE + 2 * SDP_ATTR_NODE_BYTES + 8);
  const auto value = AttributeValue(tree, FindAttribute(tree, 0x0001));
  EXPECT_EQ(Bytes(value.begin(), value.end()), seven);
  EXPECT_EQ(AttributeValue(tree, FindAttribute(tree, 0x0002))[0], 9);
}

TEST(SdpAttributeList, ParseChecksDepthAndAnswersTheStartOfAnEmptyRange) {
  SdpAttributeTree tree;
  const BYTE data[8] = {0x01, 0x00, 0x01, 0x10, 0x05, 0x00, 0x00, 0x00};
  EXPECT_EQ(ParseAttributeList(tree, data, sizeof data, 0, 0), nullptr) << "no tree loaded";
  // The temporary block lives until the end of this statement, which covers the load. An empty
  // block still prepares the tree for the direct calls below.
  ASSERT_EQ(LoadAttributeList(tree, MakeBlock({}).span()), ERROR_SUCCESS);
  EXPECT_EQ(ParseAttributeList(tree, data, 0, 0, 0), data);
  EXPECT_EQ(ParseAttributeList(tree, data, sizeof data, 0, SDP_ATTR_MAX_DEPTH + 1), nullptr);
  // A plain value is accepted at the deepest level, and the answer is the position just after the
  // last byte read.
  EXPECT_EQ(ParseAttributeList(tree, data, sizeof data, 0, SDP_ATTR_MAX_DEPTH), data + sizeof data);
  EXPECT_EQ(ParseAttributeList(tree, data, sizeof data, 12345, 1), nullptr) << "a parent that is no node";
  // Only the call at the depth limit added a node; the refused calls before and after it left
  // nothing behind.
  EXPECT_EQ(TopLevelIds(tree), std::vector<WORD>{0x0001});
}

TEST(SdpAttributeList, ImagingFeaturesNeedATwoByteValue) {
  // The declared length decides, not the stored bytes: 0F 00 declared as two bytes or as four is
  // stored alike after padding, yet only the first counts. The value is read low byte first and is
  // not masked here, so 9F 01 gives 0x019F. A feature value read before a malformed element is
  // still used.
  struct Case {
    const char* name;
    std::vector<Bytes> elements;
    WORD features;
  } const cases[] = {
      {"two bytes", {Value(0x0100, 4, {'B', 'I', 'P'}), Value(0x0311, 1, {0x9F, 0x01})}, 0x019F},
      {"one byte", {Value(0x0311, 1, {0x0F})}, 0},
      {"four bytes", {Value(0x0311, 1, {0x0F, 0, 0, 0})}, 0},
      {"inside a sequence only", {Sequence(0x0009, {Value(0x0311, 1, {0x0F, 0})})}, 0},
      {"after a malformed element", {Value(0x0311, 1, {0x0F, 0}), {0x01, 0x00, 0x10}}, 0x000F},
      {"missing", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tBT_SERVICE_INFO record;
    const Block block = MakeBlock(c.elements);
    std::copy(block.bytes.begin(), block.bytes.end(), record.abSdpAttributes);
    EXPECT_EQ(ZELAPPS_GetBipFeatures(record), c.features);
  }
}

}  // namespace
