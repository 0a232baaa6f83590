// The SDP attribute block: each kind of data element in its block form, malformed or oversized
// values left out whole, and a full block keeping only what fits.
#include "package/sdk/sdp_attribute_block.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::package::sdk {
namespace {
using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

// A data element as it arrives and the block bytes it should become. An empty `block` can stand
// for rejection because even a nil element produces a header, so no accepted element encodes to
// nothing.
struct ElementCase {
  const char* name;
  Bytes dataElement;
  Bytes block;  // empty: rejected
};
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }

class SdpBlockElementTest : public ::testing::TestWithParam<ElementCase> {};

TEST_P(SdpBlockElementTest, EncodesOrRejectsWhole) {
  // The leading byte shows that the call appends rather than replaces, and that a rejected element
  // leaves nothing half-written behind it.
  Bytes out = {0xEE};  // what was there stays
  const bool ok = AppendSdpBlockElement(0x0311, GetParam().dataElement, out);
  Bytes expected = {0xEE};
  expected.insert(expected.end(), GetParam().block.begin(), GetParam().block.end());
  EXPECT_EQ(ok, !GetParam().block.empty());
  EXPECT_THAT(out, ElementsAreArray(expected));
}

// In the first row, type 1 and length 2 give the descriptor 0x1002, stored as 02 10; the value
// 0x002F becomes 2F 00 and is filled up to four bytes. Text is not padded. Sequences and
// alternatives have length 0 in the descriptor and put the size of their content in the next two
// bytes, 08 00 for one nested UUID.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdpBlockElementTest,
    ::testing::Values(
        // id 0x0311 little-endian, descriptor (type << 12 | length) little-endian, value.
        ElementCase{"uint16 becomes little-endian, padded", {0x09, 0x00, 0x2F}, {0x11, 0x03, 0x02, 0x10, 0x2F, 0x00, 0, 0}},
        ElementCase{"uint8", {0x08, 0x7F}, {0x11, 0x03, 0x01, 0x10, 0x7F, 0, 0, 0}},
        ElementCase{"int32", {0x12, 0x01, 0x02, 0x03, 0x04}, {0x11, 0x03, 0x04, 0x20, 0x04, 0x03, 0x02, 0x01}},
        ElementCase{"uint64 fully reversed",
                    {0x0B, 1, 2, 3, 4, 5, 6, 7, 8},
                    {0x11, 0x03, 0x08, 0x10, 8, 7, 6, 5, 4, 3, 2, 1}},
        ElementCase{"uuid16", {0x19, 0x11, 0x06}, {0x11, 0x03, 0x02, 0x30, 0x06, 0x11, 0, 0}},
        ElementCase{"text keeps its order and length",
                    {0x25, 0x05, 'H', 'e', 'l', 'l', 'o'},
                    {0x11, 0x03, 0x05, 0x40, 'H', 'e', 'l', 'l', 'o'}},
        ElementCase{"bool", {0x28, 0x01}, {0x11, 0x03, 0x01, 0x50, 0x01, 0, 0, 0}},
        ElementCase{"nil", {0x00}, {0x11, 0x03, 0x00, 0x00, 0, 0, 0, 0}},
        ElementCase{"sequence holds nested elements with id 0",
                    {0x35, 0x03, 0x19, 0x11, 0x06},
                    {0x11, 0x03, 0x00, 0x60, 0x08, 0x00, 0x00, 0x00, 0x02, 0x30, 0x06, 0x11, 0, 0}},
        ElementCase{"empty alternative", {0x3D, 0x00}, {0x11, 0x03, 0x00, 0x70, 0x00, 0x00}},
        ElementCase{"truncated value", {0x0A, 0x01, 0x02}, {}},
        ElementCase{"truncated length", {0x26, 0x00}, {}},
        ElementCase{"length past the end", {0x25, 0x09, 'a'}, {}},
        ElementCase{"trailing bytes", {0x08, 0x01, 0x08}, {}},
        ElementCase{"nested element past its sequence", {0x35, 0x02, 0x19, 0x11, 0x06}, {}},
        ElementCase{"unknown type", {0x48, 0x00}, {}},
        ElementCase{"uuid of 8 bytes", {0x1B, 1, 2, 3, 4, 5, 6, 7, 8}, {}},
        ElementCase{"text with a fixed size", {0x21, 'a', 'b'}, {}},
        ElementCase{"empty value", {}, {}}));

// Wraps a one-byte integer in `depth` sequences: depth 0 is 08 01, depth 1 is 35 02 08 01. Each
// level adds two bytes and the size has to fit in one byte, so this works up to 127 levels.
Bytes Nested(int depth) {
  Bytes element = {0x08, 0x01};
  for (int i = 0; i < depth; ++i) {
    Bytes outer = {0x35, static_cast<std::uint8_t>(element.size())};
    outer.insert(outer.end(), element.begin(), element.end());
    element = outer;
  }
  return element;
}

TEST(SdpBlockTest, NestingIsBoundedByTheDepthLimit) {
  Bytes out;
  EXPECT_TRUE(AppendSdpBlockElement(1, Nested(kSdpBlockMaxDepth), out));
  // Cleared so that the final check speaks for the rejected element alone.
  out.clear();
  EXPECT_FALSE(AppendSdpBlockElement(1, Nested(kSdpBlockMaxDepth + 1), out));
  EXPECT_TRUE(out.empty());
}

TEST(SdpBlockTest, ValueLongerThanTwelveBitsIsRejected) {
  // The descriptor leaves 12 bits for the length, at most 0xFFF or 4095. 0x1000 is the first
  // length that does not fit, and the second half of the test takes the largest that does.
  Bytes text = {0x26, 0x10, 0x00};  // 4096 bytes of text
  text.resize(text.size() + 4096, 'x');
  Bytes out;
  EXPECT_FALSE(AppendSdpBlockElement(1, text, out));
  text = {0x26, 0x0F, 0xFF};
  text.resize(text.size() + 0xFFF, 'x');
  EXPECT_TRUE(AppendSdpBlockElement(1, text, out));
}

TEST(SdpBlockTest, BlockKeepsWellFormedAttributesThatFitInOrder) {
  Bytes big = {0x26, 0x03, 0xE0};  // 992 bytes of text: two fit in 1999, a third does not
  big.resize(big.size() + 992, 'y');
  // 0x0002 is malformed: 0x0A announces four bytes and only one follows.
  sim::SdpAttributes attributes = {
      {0x0001, {0x09, 0x11, 0x06}}, {0x0002, {0x0A, 0x01}}, {0x0100, big}, {0x0101, big}, {0x0102, big},
      {0x0200, {0x08, 0x05}}};
  std::array<BYTE, ORV_SDP_ATTRIBUTES_LEN> block;
  // Filled with a nonzero byte so that the zeros expected after the last element must have been
  // written by the encoder.
  block.fill(0xCC);
  // 0x0001 takes 8 bytes and 0x0100 takes 996, 1004 together. 0x0101 would bring that to 2000, one
  // too many, and 0x0102 fails alike. The encoder does not stop there: 0x0200 needs just 8 bytes
  // and still goes in.
  EXPECT_EQ(EncodeSdpAttributeBlock(attributes, block), 3u);  // 0x0001, 0x0100 and 0x0200; the rest left out
  // The first two bytes hold the length of the elements, low byte first and without counting
  // themselves, so the first element starts at index 2.
  const size_t length = block[0] | block[1] << 8;
  EXPECT_EQ(length, 8u + (4 + 992) + 8u);
  EXPECT_EQ(block[2], 0x01);  // first element's id
  EXPECT_EQ(block[2 + 8], 0x00);  // second: 0x0100
  EXPECT_EQ(block[2 + 8 + 1], 0x01);
  EXPECT_EQ(block[2 + 8 + 996], 0x00);  // third: 0x0200
  EXPECT_EQ(block[2 + 8 + 996 + 1], 0x02);
  for (size_t i = 2 + length; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace zel::package::sdk
