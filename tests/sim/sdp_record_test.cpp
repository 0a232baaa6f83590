// A service's record as a device sends it, and the UUID search of a service search request.
#include "sim/sdp_record.h"

#include <gtest/gtest.h>

#include "tests/sim/sdp_test_bytes.h"

namespace sim {
namespace {
using sim_test::HexBytes;

// Checks how an attribute map becomes one SDP sequence and how a UUID is looked up in such a map.
// Encoding only wraps and counts the given value bytes, while the search has to decode them, so
// damaged values matter to the second and not to the first.
TEST(SdpRecordTest, EncodesTheAttributesAsOneSequenceInIdOrder) {
  const SdpAttributes attributes = {
      {0x0100, HexBytes("25 02 48 69")},
      {0x0001, HexBytes("35 03 19 11 05")},
  };
  // Each attribute adds a three-byte id element before its value: 3 + 5 + 3 + 4 = 15 = 0x0f.
  EXPECT_EQ(EncodeSdpRecord(attributes), HexBytes("35 0f 09 00 01 35 03 19 11 05 09 01 00 25 02 48 69"));
  EXPECT_EQ(EncodeSdpRecord({}), HexBytes("35 00"));
  SdpAttributes big;
  big[0x0200] = SdpBytes(300, 0x08);
  const SdpBytes record = EncodeSdpRecord(big);
  // The content is 3 + 300 = 303 = 0x012f bytes, too long for a one-byte length.
  EXPECT_EQ(SdpBytes(record.begin(), record.begin() + 6), HexBytes("36 01 2f 09 02 00"));
  EXPECT_EQ(record.size(), 3u + 3u + 300u);
}

TEST(SdpRecordTest, MalformedValuesAreCopiedAsGiven) {
  // The value claims 16 bytes and holds one; the outer length counts the three bytes really there.
  const SdpAttributes attributes = {{0x0001, HexBytes("35 10 19")}};
  EXPECT_EQ(EncodeSdpRecord(attributes), HexBytes("35 06 09 00 01 35 10 19"));
}

TEST(SdpRecordTest, AUuidMatchesWhereverItIsAndInEveryForm) {
  // UUIDs appear here in two, four and sixteen bytes, at different depths. The final 08 0c is an
  // unsigned integer, so it must not match.
  const SdpAttributes record = {
      {0x0001, HexBytes("35 03 19 11 05")},
      {0x0004, HexBytes("35 0c 35 03 19 01 00 35 05 1a 00 00 00 03 08 0c")},
      {0x0009, HexBytes("35 14 35 12 1c 00 00 11 0b 00 00 10 00 80 00 00 80 5f 9b 34 fb 09")},
  };
  struct Case {
    std::uint32_t uuid;
    bool found;
  };
  const Case cases[] = {{0x1105, true}, {0x0100, true}, {0x0003, true}, {0x110B, true},
                        {0x1106, false}, {0x0008, false}, {0x00000C08, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SdpAttributesContainUuid(record, SdpUuidFromShort(c.uuid)), c.found) << std::hex << c.uuid;
  }
  SdpUuid128 offBase = SdpUuidFromShort(0x1105);
  // All sixteen bytes count: a matching short part is not enough.
  offBase[15] ^= 1;
  EXPECT_FALSE(SdpAttributesContainUuid(record, offBase));
}

TEST(SdpRecordTest, ASearchStopsWhereAValueStopsDecoding) {
  const SdpAttributes record = {
      {0x0001, HexBytes("35 03 19 11 05 35 40 19 11 06")},  // second sequence runs past the value
      {0x0100, HexBytes("35 02 19")},
  };
  EXPECT_TRUE(SdpAttributesContainUuid(record, SdpUuidFromShort(0x1105)));
  EXPECT_FALSE(SdpAttributesContainUuid(record, SdpUuidFromShort(0x1106)));
}

}  // namespace
}  // namespace sim
