// SDP data element headers: the encoding for each type and length, and the bounded reader.
#include "sim/sdp_element.h"

#include <gtest/gtest.h>

#include "tests/sim/sdp_test_bytes.h"

namespace sim {
namespace {
using sim_test::HexBytes;

// Checks SDP headers in both directions from two tables: AppendSdpHeader must build the exact
// bytes or refuse a length its type cannot have, and ReadSdpElement must locate a value in a
// buffer or return nothing. The two tests share no state, and both spell their bytes as hex text
// through HexBytes.
TEST(SdpElementTest, HeadersForEachTypeAndLength) {
  struct Case {
    SdpType type;
    size_t length;
    const char* header;  // empty: refused
  };
  // The first byte is the type code times eight plus a size index: a 16-byte Uuid gives 3 * 8 + 4
  // = 0x1c. Types of free length use index 5, 6 or 7 for a length held in one, two or four bytes,
  // so a sequence of 255 still fits 35 ff while 256 needs 36 01 00.
  const Case cases[] = {
      {SdpType::Nil, 0, "00"},          {SdpType::Nil, 1, ""},
      {SdpType::Unsigned, 1, "08"},     {SdpType::Unsigned, 2, "09"},
      {SdpType::Unsigned, 16, "0c"},    {SdpType::Unsigned, 3, ""},
      {SdpType::Signed, 8, "13"},       {SdpType::Uuid, 2, "19"},
      {SdpType::Uuid, 4, "1a"},         {SdpType::Uuid, 16, "1c"},
      {SdpType::Uuid, 8, ""},           {SdpType::Uuid, 1, ""},
      {SdpType::Boolean, 1, "28"},      {SdpType::Boolean, 2, ""},
      {SdpType::Text, 5, "25 05"},      {SdpType::Text, 0, "25 00"},
      {SdpType::Sequence, 255, "35 ff"}, {SdpType::Sequence, 256, "36 01 00"},
      {SdpType::Alternative, 65535, "3e ff ff"}, {SdpType::Url, 65536, "47 00 01 00 00"},
  };
  for (const Case& c : cases) {
    SdpBytes out;
    const bool ok = AppendSdpHeader(out, c.type, c.length);
    EXPECT_EQ(ok, c.header[0] != 0) << static_cast<int>(c.type) << " " << c.length;
    // A refusal must also leave the buffer empty: the empty header text converts to no bytes.
    EXPECT_EQ(out, HexBytes(c.header)) << static_cast<int>(c.type) << " " << c.length;
  }
}

TEST(SdpElementTest, ReadsElementsThatFitAndRefusesTheRest) {
  struct Case {
    const char* data;
    size_t offset;
    bool fits;
    std::uint8_t typeCode;
    size_t valueOffset, length;
  };
  // Value offsets count from the start of the buffer, not of the element: read at 1, the 1a header
  // gives a value at 2. The 0a row announces four bytes but has two.
  const Case cases[] = {
      {"09 00 19", 0, true, 1, 1, 2},
      {"00", 0, true, 0, 1, 0},
      {"35 03 19 11 05", 0, true, 6, 2, 3},
      {"36 00 01 aa", 0, true, 6, 3, 1},
      {"37 00 00 00 00", 0, true, 6, 5, 0},
      {"aa 1a 00 00 11 05", 1, true, 3, 2, 4},
      {"35 04 19 11 05", 0, false, 0, 0, 0},  // value runs past the data
      {"36 00", 0, false, 0, 0, 0},          // length bytes run past the data
      {"0a 00 00", 0, false, 0, 0, 0},
      {"09 00 19", 3, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const SdpBytes data = HexBytes(c.data);
    const std::optional<SdpElement> e = ReadSdpElement(data, c.offset);
    ASSERT_EQ(e.has_value(), c.fits) << c.data;
    if (!e) continue;
    EXPECT_EQ(e->typeCode, c.typeCode) << c.data;
    EXPECT_EQ(e->valueOffset, c.valueOffset) << c.data;
    EXPECT_EQ(e->length, c.length) << c.data;
  }
}

}  // namespace
}  // namespace sim
