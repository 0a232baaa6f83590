// The SDP data element helpers: lengths, UUID comparisons, the raw UUID search and the
// request sequence writers.
#include "stack/sdp_utils.h"

#include <gmock/gmock.h>

#include "platform/debug/debug_output.h"
#include "tests/stack/sdp_test_support.h"

namespace {
using namespace sdp_test;

// Pins down helpers that read, compare and write SDP data elements, using hex strings as the wire
// form. The small builders here make tagged UUID values: the length field says which union member
// counts, and the comparison helpers look at it. Reading tests turn hex into bytes, hand the
// helper a start and an end or a size, and check both the result and where parsing stopped.
// Writing tests go the other way, comparing the produced bytes with hex and then shrinking the
// buffer by one byte to reach the null result.
tBT_UUID Uuid16(UINT16 v) {
  tBT_UUID u{};
  u.len = LEN_UUID_16;
  u.uu.uuid16 = v;
  return u;
}
tBT_UUID Uuid32(UINT32 v) {
  tBT_UUID u{};
  u.len = LEN_UUID_32;
  u.uu.uuid32 = v;
  return u;
}
// Copies exactly LEN_UUID_128 bytes, so the hex text must spell at least 16 bytes. They stay in
// the order written, most significant first, as in a record.
tBT_UUID Uuid128(const char* hex) {
  tBT_UUID u{};
  u.len = LEN_UUID_128;
  const Bytes b = HexBytes(hex);
  std::memcpy(u.uu.uuid128, b.data(), LEN_UUID_128);
  return u;
}
// The 16-bit UUID 0x1108 widened on the Bluetooth base UUID: its two bytes sit at offsets 2 and 3,
// and the other 14 bytes are the base.
constexpr const char* kHeadset128 = "00 00 11 08 00 00 10 00 80 00 00 80 5f 9b 34 fb";

TEST(SdpUtilsTest, LengthsForEverySizeIndex) {
  struct Case {
    const char* element;  // header and what follows it
    bool decodes;
    UINT32 length;
    size_t lengthBytes;
  };
  // The low three bits of the header are the size index. Indexes 0 to 4 mean 1, 2, 4, 8 and 16
  // bytes, except that header 00 (nil) has length 0. Indexes 5, 6 and 7 put the length in the next
  // 1, 2 or 4 bytes, high byte first: 26 01 02 gives 0x102. The last three rows end inside that
  // length field and must give null.
  const Case cases[] = {
      {"08", true, 1, 0},          {"09", true, 2, 0},          {"0a", true, 4, 0},
      {"0b", true, 8, 0},          {"0c", true, 16, 0},         {"00", true, 0, 0},
      {"25 07", true, 7, 1},       {"26 01 02", true, 0x102, 2}, {"27 00 01 00 05", true, 0x10005, 4},
      {"25", false, 0, 0},         {"26 01", false, 0, 0},      {"27 00 00 01", false, 0, 0},
  };
  for (const Case& c : cases) {
    const Bytes bytes = HexBytes(c.element);
    const ExactData data(bytes);
    // Preset to a value that no row expects, so a length left unwritten shows up as a mismatch.
    UINT32 length = 0xDEAD;
    const UINT8* value = sdpu_get_len_from_type(data.begin() + 1, data.end(), bytes[0], &length);
    ASSERT_EQ(value != nullptr, c.decodes) << c.element;
    if (!value) continue;
    EXPECT_EQ(length, c.length) << c.element;
    // The result points just past the length bytes, where the value starts. The value itself need
    // not be there: "25 07" decodes to 7 with nothing after it, so a caller has to check the
    // length against its own end.
    EXPECT_EQ(value, data.begin() + 1 + c.lengthBytes) << c.element;
  }
}

TEST(SdpUtilsTest, BaseUuidAndUuidEquality) {
  EXPECT_TRUE(sdpu_is_base_uuid(HexBytes(kHeadset128).data()));
  // Only the last byte differs, so the comparison has to reach the end of the base.
  EXPECT_FALSE(sdpu_is_base_uuid(HexBytes("00 00 11 08 00 00 10 00 80 00 00 80 5f 9b 34 fc").data()));

  struct Case {
    tBT_UUID a, b;
    bool equal;
  };
  const Case cases[] = {
      {Uuid16(0x1105), Uuid16(0x1105), true},
      {Uuid16(0x1105), Uuid16(0x1106), false},
      {Uuid32(0x1105), Uuid16(0x1105), false},  // a different length is a different UUID here
      {Uuid32(0x00011105), Uuid32(0x00011105), true},
      {Uuid128(kHeadset128), Uuid128(kHeadset128), true},
      {Uuid128(kHeadset128), Uuid128("00 00 11 09 00 00 10 00 80 00 00 80 5f 9b 34 fb"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(sdpu_uuid_equal(&c.a, &c.b) != 0, c.equal);
}

TEST(SdpUtilsTest, UuidBytesCompareAcrossLengthsOnTheBase) {
  struct Case {
    const char* first;
    const char* second;
    bool equal;
  };
  // Shorter forms are widened onto the base before comparing. 00 00 11 08 equals 11 08 because its
  // upper half is zero, while 00 01 11 08 does not and matches only a 128-bit form that starts
  // with the same four bytes.
  const Case cases[] = {
      {"11 08", "11 08", true},
      {"11 08", "11 09", false},
      {"00 00 11 08", "11 08", true},
      {"11 08", "00 00 11 08", true},
      {"00 01 11 08", "11 08", false},
      {"11 08", kHeadset128, true},
      {kHeadset128, "00 00 11 08", true},
      {"00 01 11 08", "00 01 11 08 00 00 10 00 80 00 00 80 5f 9b 34 fb", true},
      {"11 08", "00 00 11 08 00 00 10 00 80 00 00 80 5f 9b 34 fc", false},
      {"11 08 00", "11 08 00", false},  // three bytes are no UUID
  };
  for (const Case& c : cases) {
    const Bytes a = HexBytes(c.first);
    const Bytes b = HexBytes(c.second);
    EXPECT_EQ(sdpu_uuid_bytes_equal(a.data(), static_cast<UINT32>(a.size()), b.data(), static_cast<UINT32>(b.size())) != 0,
              c.equal)
        << c.first << " / " << c.second;
  }
}

TEST(SdpUtilsTest, SeqHasUuidSearchesThreeLevelsDownAndStopsAtAnOverrun) {
  const Bytes uuid = HexBytes("11 1e");
  struct Case {
    const char* data;
    bool found;
  };
  // In 35 02 19 11 19 11 1e the sequence holds just 19 11, a UUID header with one of its two
  // bytes. The search gives up on that sequence, resumes behind it and finds 19 11 1e. In the last
  // row the bytes 11 1e are the content of a text element, so they do not count as a UUID.
  const Case cases[] = {
      {"09 00 01 19 11 1e", true},
      {"35 05 1a 00 00 11 1e", true},
      {"35 02 19 11 19 11 1e", true},                    // a broken inner element ends only its sequence
      {"35 08 35 06 35 04 19 11 1e 00", true},          // depth 3
      {"35 09 35 07 35 05 35 03 19 11 1e", false},      // depth 4: too deep
      {"35 05 19 11 1e", false},                        // sequence runs past the data
      {"25 02 11 1e 19 11 1f", false},
  };
  for (const Case& c : cases) {
    const Bytes bytes = HexBytes(c.data);
    const ExactData data(bytes);
    // The 2 is the size of the wanted UUID in bytes and the 0 is the nesting depth the search
    // starts from.
    EXPECT_EQ(sdpu_seq_has_uuid(data.begin(), static_cast<UINT32>(bytes.size()), uuid.data(), 2, 0) != 0, c.found)
        << c.data;
  }
}

TEST(SdpUtilsTest, CompareUuidWithAttrTellsTheDebugger) {
  TestDatabase db;
  // One attribute, id 0x0001, whose value is a sequence of 8 bytes: a 16-bit UUID (3 bytes) and a
  // 32-bit one (5 bytes).
  ASSERT_TRUE(db.Parse("35 0d 09 00 01 35 08 19 11 08 1a 00 01 11 08"));
  const std::vector<const tSDP_DISC_ATTR*> uuids = Children(TopLevel(db.FirstRecord())[0]);
  ASSERT_EQ(uuids.size(), 2u);
  const tBT_UUID headset = Uuid16(0x1108);
  const tBT_UUID headset32 = Uuid32(0x00011108);
  // Capturing starts after the parse, so just the output of the comparisons is collected. Three
  // calls give two lines, because the one with differing lengths returns before it prints.
  zel::debug::ScopedCapture capture;
  EXPECT_TRUE(sdpu_compare_uuid_with_attr(&headset, uuids[0]));
  EXPECT_FALSE(sdpu_compare_uuid_with_attr(&headset, uuids[1]));  // lengths differ: not compared
  EXPECT_TRUE(sdpu_compare_uuid_with_attr(&headset32, uuids[1]));
  EXPECT_THAT(capture.Lines(), ::testing::ElementsAre("UUID in SDP = 0x1108\n", "UUID in SDP = 0x11108\n"));
}

TEST(SdpUtilsTest, WritesUuidSequences) {
  const tBT_UUID list[] = {Uuid16(0x1105), Uuid32(0x00011106), Uuid128(kHeadset128)};
  BYTE out[64];
  // The elements take 3, 5 and 17 bytes, 25 or 0x19 together. With the two header bytes the whole
  // is 27 bytes, which is why a room of 26 fails below.
  const UINT8* end = sdpu_write_uuid_sequence(out, out + sizeof(out), 3, list);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Bytes(out, const_cast<BYTE*>(end)),
            HexBytes("35 19 19 11 05 1a 00 01 11 06 1c 00 00 11 08 00 00 10 00 80 00 00 80 5f 9b 34 fb"));
  EXPECT_EQ(sdpu_write_uuid_sequence(out, out + 26, 3, list), nullptr);  // one byte short

  std::vector<tBT_UUID> many(15, Uuid128(kHeadset128));  // 255 bytes: the most one length byte counts
  BYTE big[512];
  // 15 elements of 17 bytes make 255, plus the two header bytes: 257.
  EXPECT_EQ(sdpu_write_uuid_sequence(big, big + sizeof(big), 15, many.data()), big + 257);
  many.push_back(Uuid16(0x1105));
  // The buffer still has room, so this null comes from the length: 258 bytes do not fit one length
  // byte, and this writer has no longer header form.
  EXPECT_EQ(sdpu_write_uuid_sequence(big, big + sizeof(big), 16, many.data()), nullptr);
}

TEST(SdpUtilsTest, WritesAttributeIdSequences) {
  BYTE out[512];
  // With no ids the writer asks for the whole range 0x0000 to 0xffff, written as one 32-bit
  // element.
  const UINT8* end = sdpu_write_attr_id_sequence(out, out + sizeof(out), nullptr, 0);
  EXPECT_EQ(Bytes(out, const_cast<BYTE*>(end)), HexBytes("35 05 0a 00 00 ff ff"));
  const UINT16 ids[] = {0x0001, 0x0100};
  end = sdpu_write_attr_id_sequence(out, out + sizeof(out), ids, 2);
  EXPECT_EQ(Bytes(out, const_cast<BYTE*>(end)), HexBytes("35 06 09 00 01 09 01 00"));
  // 100 ids of 3 bytes are 300, or 0x12c, too many for one length byte. This writer then changes
  // to header 36 with two length bytes, so the end lies at 3 + 300 = 303.
  const std::vector<UINT16> hundred(100, 0x0004);
  end = sdpu_write_attr_id_sequence(out, out + sizeof(out), hundred.data(), 100);
  ASSERT_EQ(end, out + 303);
  EXPECT_EQ(Bytes(out, out + 6), HexBytes("36 01 2c 09 00 04"));
  EXPECT_EQ(sdpu_write_attr_id_sequence(out, out + 302, hundred.data(), 100), nullptr);
  // The range form needs 7 bytes, so 6 are one too few.
  EXPECT_EQ(sdpu_write_attr_id_sequence(out, out + 6, nullptr, 0), nullptr);
}

}  // namespace
