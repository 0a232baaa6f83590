// The record parser: what each kind of element becomes in the database, the nesting rules, and
// records whose lengths lie, which are rejected without a read past their data.
#include "stack/sdp_record_parser.h"

#include <gmock/gmock.h>

#include "tests/stack/sdp_test_support.h"

namespace {
using namespace sdp_test;

// The value of attribute 0x0200 of a one-attribute record.
const tSDP_DISC_ATTR* ParseValue(TestDatabase& db, const std::string& element) {
  const Bytes value = HexBytes(element);
  // The header 35 has a single length byte, so id and value together must stay under 256 bytes.
  // For the value 09 01 02 the length is 3 + 3 = 6.
  Bytes record = {0x35, static_cast<BYTE>(3 + value.size()), 0x09, 0x02, 0x00};
  record.insert(record.end(), value.begin(), value.end());
  if (!db.Parse(record)) return nullptr;
  // Going to the last record lets one database take several values. The result points into db, so
  // it must not be used after db is gone.
  tSDP_DISC_REC* last = db.FirstRecord();
  while (last->p_next_rec) last = last->p_next_rec;
  return last->p_first_attr;
}

TEST(SdpRecordParserTest, ARecordBecomesItsAttributesInOrder) {
  TestDatabase db;
  ASSERT_TRUE(db.Parse("35 15 09 00 00 0a 00 01 00 02 09 00 01 35 03 19 11 05 09 01 00 25 00"));
  const tSDP_DISC_REC* rec = db.FirstRecord();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(Bytes(rec->remote_bd_addr, rec->remote_bd_addr + 6), Bytes(kDevice, kDevice + 6));
  EXPECT_EQ(+rec->time_read, 0u);
  const std::vector<const tSDP_DISC_ATTR*> attrs = TopLevel(rec);
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(+attrs[0]->attr_id, 0x0000);
  EXPECT_EQ(Type(attrs[0]), SDP_TYPE_UINT);
  EXPECT_EQ(+attrs[0]->attr_value.u32, 0x00010002u);
  EXPECT_EQ(+attrs[1]->attr_id, 0x0001);
  EXPECT_EQ(Type(attrs[1]), SDP_TYPE_SEQUENCE);
  // The length of a sequence is that of its encoded content, here the three bytes 19 11 05, and
  // not the number of its children, which is one.
  EXPECT_EQ(Length(attrs[1]), 3);
  ASSERT_EQ(Children(attrs[1]).size(), 1u);
  EXPECT_EQ(+Children(attrs[1])[0]->attr_value.u16, 0x1105);
  EXPECT_EQ(+Children(attrs[1])[0]->attr_id, 0);
  EXPECT_EQ(+attrs[2]->attr_id, 0x0100);
  EXPECT_EQ(Length(attrs[2]), 0);
  EXPECT_EQ(db.RecordCount(), 1);
}

// Integers of 1, 2 or 4 bytes are turned from big-endian into host numbers; other widths stay as
// bytes in the order sent. A UUID takes its shortest form: 1a 00 00 11 0b becomes the 16-bit
// 0x110B, while 1a 00 01 11 0b needs 32 bits. A 128-bit one is shortened only if its last 12 bytes
// are those of the Bluetooth base, so a final fc instead of fb keeps all 16.
TEST(SdpRecordParserTest, EachKindOfValueIsStoredAsItsType) {
  struct Case {
    const char* element;
    UINT8 type;
    UINT16 length;
    UINT32 number;       // for numbers and short UUIDs
    const char* bytes;   // for arrays, else empty
  };
  const Case cases[] = {
      {"08 7f", SDP_TYPE_UINT, 1, 0x7F, ""},
      {"09 01 02", SDP_TYPE_UINT, 2, 0x0102, ""},
      {"0a 01 02 03 04", SDP_TYPE_UINT, 4, 0x01020304, ""},
      {"0b 01 02 03 04 05 06 07 08", SDP_TYPE_UINT, 8, 0, "01 02 03 04 05 06 07 08"},
      {"0c 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f", SDP_TYPE_UINT, 16, 0,
       "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"},
      {"0d 03 0a 0b 0c", SDP_TYPE_UINT, 3, 0, "0a 0b 0c"},
      {"11 ff fe", SDP_TYPE_INT, 2, 0xFFFE, ""},
      {"19 11 0b", SDP_TYPE_UUID, 2, 0x110B, ""},
      {"1a 00 00 11 0b", SDP_TYPE_UUID, 2, 0x110B, ""},
      {"1a 00 01 11 0b", SDP_TYPE_UUID, 4, 0x0001110B, ""},
      {"1c 00 00 11 0b 00 00 10 00 80 00 00 80 5f 9b 34 fb", SDP_TYPE_UUID, 2, 0x110B, ""},
      {"1c 12 34 56 78 00 00 10 00 80 00 00 80 5f 9b 34 fb", SDP_TYPE_UUID, 4, 0x12345678, ""},
      {"1c 00 00 11 0b 00 00 10 00 80 00 00 80 5f 9b 34 fc", SDP_TYPE_UUID, 16, 0,
       "00 00 11 0b 00 00 10 00 80 00 00 80 5f 9b 34 fc"},
      {"25 05 48 65 6c 6c 6f", SDP_TYPE_TEXT, 5, 0, "48 65 6c 6c 6f"},
      {"45 03 61 2f 62", SDP_TYPE_URL, 3, 0, "61 2f 62"},
      {"28 01", SDP_TYPE_BOOLEAN, 1, 1, ""},
      {"00", SDP_TYPE_NIL, 0, 0, ""},
  };
  for (const Case& c : cases) {
    TestDatabase db;
    const tSDP_DISC_ATTR* a = ParseValue(db, c.element);
    ASSERT_NE(a, nullptr) << c.element;
    EXPECT_EQ(Type(a), c.type) << c.element;
    EXPECT_EQ(Length(a), c.length) << c.element;
    if (c.bytes[0] != 0) {
      EXPECT_EQ(ValueBytes(a), HexBytes(c.bytes)) << c.element;
    } else if (c.length == 1) {
      EXPECT_EQ(+a->attr_value.u8, c.number) << c.element;
    } else if (c.length == 2) {
      EXPECT_EQ(+a->attr_value.u16, c.number) << c.element;
    } else if (c.length == 4) {
      EXPECT_EQ(+a->attr_value.u32, c.number) << c.element;
    }
  }
}

TEST(SdpRecordParserTest, UuidsAndBooleansOfImpossibleLengthsAreSkipped) {
  TestDatabase db;
  // A UUID of 3 bytes and a boolean of 2 cannot be stored, but their lengths are honest, so the
  // parser steps over them and goes on with 19 11 05.
  ASSERT_TRUE(db.Parse("35 10 09 00 01 35 0b 1d 03 01 02 03 29 01 01 19 11 05"));
  const std::vector<const tSDP_DISC_ATTR*> children = Children(TopLevel(db.FirstRecord())[0]);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(+children[0]->attr_value.u16, 0x1105);
}

TEST(SdpRecordParserTest, SequencesFiveLevelsDownAreSkippedAndTheirSiblingsKept) {
  TestDatabase db;
  // 0x0004: seq { seq { seq { seq { seq { seq(depth 5) { uuid }, uint8 7 } } } } }
  ASSERT_TRUE(db.Parse("35 17 09 00 04 35 12 35 10 35 0e 35 0c 35 0a 35 03 19 11 05 08 07 19 00 03"));
  const tSDP_DISC_ATTR* a = TopLevel(db.FirstRecord())[0];
  // Goes from the attribute's own sequence, depth 0, down to the one at depth 4; each step expects
  // a single child.
  for (int depth = 1; depth <= 4; ++depth) {
    ASSERT_EQ(Children(a).size(), 1u) << depth;
    a = Children(a)[0];
  }
  const std::vector<const tSDP_DISC_ATTR*> deepest = Children(a);
  ASSERT_EQ(deepest.size(), 2u);  // the depth-5 sequence is gone, its siblings stay
  EXPECT_EQ(+deepest[0]->attr_value.u8, 7);
  EXPECT_EQ(+deepest[1]->attr_value.u16, 0x0003);
}

TEST(SdpRecordParserTest, InsideAdditionalListsTheProtocolListIdTakesTheNextListAsChild) {
  TestDatabase db;
  // 0x000D: seq { seq { uint16 4, seq { seq { uuid 0x0100, uint16 0x001f } } } }
  ASSERT_TRUE(db.Parse("35 14 09 00 0d 35 0f 35 0d 09 00 04 35 08 35 06 19 01 00 09 00 1f"));
  const tSDP_DISC_ATTR* lists = TopLevel(db.FirstRecord())[0];
  const std::vector<const tSDP_DISC_ATTR*> inFirstList = Children(Children(lists)[0]);
  ASSERT_EQ(inFirstList.size(), 1u);  // the id and its list are one attribute
  const tSDP_DISC_ATTR* id = inFirstList[0];
  EXPECT_EQ(Type(id), SDP_TYPE_UINT);
  // The id is still an unsigned integer by type, but its value is read as a link to the list, so
  // code that walks additional lists must not take it for the number 4.
  const tSDP_DISC_ATTR* protocolList = id->attr_value.p_sub_attr;
  ASSERT_NE(protocolList, nullptr);
  // The list gets its attribute id from the integer before it, and can be passed to the search
  // like a main protocol list.
  EXPECT_EQ(+protocolList->attr_id, SDP_ATTR_PROTOCOL_LIST);
  tSDP_PROTOCOL_ELEM elem{};
  ASSERT_TRUE(SDP_FindProtocolInList(protocolList, SDP_PROTOCOL_L2CAP, &elem));
  EXPECT_EQ(+elem.params[0], 0x001F);

  TestDatabase plain;  // the same id outside additional lists is a number
  ASSERT_TRUE(plain.Parse("35 0a 09 00 05 35 05 09 00 04 08 01"));
  const std::vector<const tSDP_DISC_ATTR*> numbers = Children(TopLevel(plain.FirstRecord())[0]);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(+numbers[0]->attr_value.u16, 4);
}

TEST(SdpRecordParserTest, RecordsWhoseLengthsLieAreRejected) {
  struct Case {
    const char* what;
    const char* record;
  };
  // Some rows lie only towards an inner limit. In 35 02 19 11 05 the record has the child's third
  // byte, but the sequence ends after two, so a check against the record's end alone would accept
  // it. The last row puts a 9-byte sequence into a parent of 7 at the depth that is skipped, so
  // skipping has to check lengths too.
  const Case cases[] = {
      {"empty data", ""},
      {"not a sequence", "25 03 09 00 01"},
      {"sequence longer than the data", "35 08 09 00 01 19 11 05"},
      {"two-byte length past the data", "36 00"},
      {"four-byte length above 64 KiB", "37 00 01 00 05 09 00 01 19 11 05"},
      {"attribute id not a 16-bit integer", "35 05 08 01 19 11 05"},
      {"attribute id cut short", "35 02 09 00"},
      {"attribute without a value", "35 03 09 00 01"},
      {"value longer than the record", "35 06 09 00 01 25 09 41"},
      {"value header cut short", "35 04 09 00 01 26"},
      {"child longer than its sequence", "35 0b 09 00 01 35 02 19 11 05 19 11 06"},
      {"child header past its sequence", "35 08 09 00 01 35 01 26 01 02"},
      {"deep skipped sequence longer than its parent",
       "35 14 09 00 04 35 0f 35 0d 35 0b 35 09 35 07 35 09 19 11 05 08 07"},
  };
  for (const Case& c : cases) {
    TestDatabase db;
    EXPECT_FALSE(db.Parse(c.record)) << c.what;
  }
}

TEST(SdpRecordParserTest, AValueIsKeptWholeUpToWhatTwelveLengthBitsHold) {
  TestDatabase db;
  // The lengths add up: 3 bytes of id, 3 of text header and 0x0FFF of text make 0x1005.
  Bytes record = HexBytes("36 10 05 09 01 00 26 0f ff");
  record.resize(record.size() + 0x0FFF, 'x');
  ASSERT_TRUE(db.Parse(record));
  const tSDP_DISC_ATTR* name = TopLevel(db.FirstRecord())[0];
  EXPECT_EQ(Length(name), 0x0FFF);
  EXPECT_EQ(Text(name), std::string(0x0FFF, 'x'));

  // One byte more, with lengths that again agree: 3 + 3 + 0x1000 = 0x1006. Only the size of the
  // value can be the reason for the refusal, and the parser does not cut it to fit.
  Bytes tooLong = HexBytes("36 10 06 09 01 00 26 10 00");
  tooLong.resize(tooLong.size() + 0x1000, 'x');
  EXPECT_FALSE(db.Parse(tooLong));
}

TEST(SdpRecordParserTest, ARejectedRecordKeepsWhatItParsedBefore) {
  TestDatabase db;
  // The text claims 9 bytes and has 1. The attribute before it is already linked, and the
  // rejection does not take it back, so code that walks the database can meet incomplete records.
  EXPECT_FALSE(db.Parse("35 0e 09 00 01 35 03 19 11 05 09 01 00 25 09 41"));
  ASSERT_EQ(db.RecordCount(), 1);
  const std::vector<const tSDP_DISC_ATTR*> attrs = TopLevel(db.FirstRecord());
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(+attrs[0]->attr_id, 0x0001);
}

TEST(SdpRecordParserTest, ADatabaseThatFillsUpStopsTheRecord) {
  TestDatabase tight(668 + 26);
  EXPECT_FALSE(tight.Parse("35 05 09 00 01 08 01"));  // room for the record, not its attribute
  ASSERT_EQ(tight.RecordCount(), 1);
  EXPECT_EQ(+tight.FirstRecord()->p_first_attr, nullptr);
  EXPECT_EQ(+tight.Db()->mem_free, 0u);
  EXPECT_FALSE(tight.Parse("35 00"));  // no room for another record
  EXPECT_EQ(tight.RecordCount(), 1);

  // Two attributes use the 2 x 28 bytes exactly, so a database may be filled to the last byte, and
  // the third attribute is refused.
  TestDatabase twoAttrs(668 + 26 + 28 + 28);
  EXPECT_FALSE(twoAttrs.Parse("35 0f 09 00 01 08 01 09 00 02 08 02 09 00 03 08 03"));
  EXPECT_EQ(TopLevel(twoAttrs.FirstRecord()).size(), 2u);
  EXPECT_EQ(+twoAttrs.Db()->mem_free, 0u);

  TestDatabase longText(668 + 26 + 28);  // a 9-byte text takes 28 + 8 bytes
  EXPECT_FALSE(longText.Parse("35 0e 09 01 00 25 09 31 32 33 34 35 36 37 38 39"));
  // The fixed 28 bytes would have fitted; as the rest does not, no half-filled attribute is
  // linked.
  EXPECT_EQ(+longText.FirstRecord()->p_first_attr, nullptr);
}

}  // namespace
