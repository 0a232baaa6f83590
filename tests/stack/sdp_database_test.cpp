// The discovery database: its set-up rules, and the queries over parsed records (attributes,
// service classes, protocols, additional protocol lists, profile versions).
#include "stack/sdp_database.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "tests/stack/sdp_test_support.h"

namespace {
using namespace sdp_test;

// Checks how a discovery database is set up in a caller's memory block and how parsed records are
// then searched. The set-up tests mostly fill the raw block with 0xAB before the call, so a
// changed or zeroed byte shows. The query tests share a fixture that parses a headset record, an
// OBEX record and the headset record again into one database, then keeps pointers to the three.
// Having the same record twice lets a search that starts from an earlier hit be told from one that
// starts afresh.
tBT_UUID Uuid16(UINT16 v) {
  tBT_UUID u{};
  u.len = LEN_UUID_16;
  u.uu.uuid16 = v;
  return u;
}

using SdpDatabaseInitTest = SdpTest;

// Each row breaks one rule while the real block stays 4096 bytes, so the row that claims 667 bytes
// still points at valid memory. The header takes 668 bytes, which makes 667 the nearest length
// that must be refused.
TEST_F(SdpDatabaseInitTest, IllegalParametersLeaveTheBlockUntouched) {
  struct Case {
    const char* what;
    UINT32 len;
    UINT16 numUuid;
    bool uuidList;
    UINT16 numAttr;
    bool attrList;
  };
  const Case cases[] = {
      {"one byte short of the header", 667, 0, false, 0, false},
      {"33 UUID filters", 4096, 33, true, 0, false},
      {"33 attribute filters", 4096, 0, false, 33, true},
      {"UUID filters without a list", 4096, 1, false, 0, false},
      {"attribute filters without a list", 4096, 0, false, 1, false},
  };
  const std::vector<tBT_UUID> uuids(33, Uuid16(0x1105));
  const std::vector<UINT16> ids(33, 0x0100);
  for (const Case& c : cases) {
    // A new log for each row makes the count below exact: its destructor removes the observer and
    // sets the level back to 0 before the next row installs its own.
    ScopedSdpLog log(1);
    std::vector<BYTE> block(4096, 0xAB);
    auto* db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
    EXPECT_FALSE(SDP_InitDiscoveryDb(db, c.len, c.numUuid, c.uuidList ? uuids.data() : nullptr, c.numAttr,
                                     c.attrList ? ids.data() : nullptr))
        << c.what;
    EXPECT_EQ(block, std::vector<BYTE>(4096, 0xAB)) << c.what;
    ASSERT_EQ(log.Lines().size(), 1u) << c.what;
    EXPECT_THAT(log.Lines()[0], ::testing::StartsWith("SDP_InitDiscoveryDb Illegal param: p_db 0x")) << c.what;
  }
  ScopedSdpLog log(1);
  EXPECT_FALSE(SDP_InitDiscoveryDb(nullptr, 4096, 0, nullptr, 0, nullptr));
  EXPECT_THAT(log.Lines(), ::testing::ElementsAre(::testing::EndsWith(", len 4096, num_uuid 0, num_attr 0")));
}

TEST_F(SdpDatabaseInitTest, TheIllegalParameterLineNeedsTraceLevelOne) {
  ScopedSdpLog log(0);
  std::vector<BYTE> block(700);
  EXPECT_FALSE(SDP_InitDiscoveryDb(reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data()), 667, 0, nullptr, 0, nullptr));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SdpDatabaseInitTest, SetsUpTheHeaderAndCopiesTheFilters) {
  std::vector<BYTE> block(1000, 0xAB);
  auto* db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  tBT_UUID uuids[2] = {Uuid16(0x1108), {}};
  uuids[1].len = LEN_UUID_128;
  for (int i = 0; i < 16; ++i) uuids[1].uu.uuid128[i] = static_cast<UINT8>(i);
  const UINT16 ids[3] = {0x0001, 0x0004, 0x0100};
  ASSERT_TRUE(SDP_InitDiscoveryDb(db, 1000, 2, uuids, 3, ids));
  // The free part is what the header leaves: 1000 - 668 = 332. The unary plus makes a copy of the
  // field, so the macro binds its reference to that copy and not to the field itself.
  EXPECT_EQ(+db->mem_size, 332u);
  EXPECT_EQ(+db->mem_free, 332u);
  EXPECT_EQ(+db->p_first_rec, nullptr);
  EXPECT_EQ(+db->p_free_mem, block.data() + 668);
  EXPECT_EQ(+db->num_uuid_filters, 2);
  EXPECT_EQ(+db->uuid_filters[0].len, LEN_UUID_16);
  UINT16 first = 0;
  std::memcpy(&first, db->uuid_filters[0].value, 2);
  EXPECT_EQ(first, 0x1108);
  EXPECT_EQ(Bytes(db->uuid_filters[1].value, db->uuid_filters[1].value + 16),
            HexBytes("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"));
  EXPECT_EQ(+db->num_attr_filters, 3);
  EXPECT_EQ(+db->attr_filters[2], 0x0100);
  EXPECT_EQ(std::count(block.begin() + 668, block.end(), 0), 332);  // the free memory is zeroed
}

// A headset's record: class list (0x1108, 0x1203), protocols L2CAP + RFCOMM 2, profile 0x1108
// version 0x0102, additional lists with L2CAP PSM 0x001B, name "Headset".
constexpr const char* kHeadsetRecord =
    "35 44"
    " 09 00 01 35 06 19 11 08 19 12 03"
    " 09 00 04 35 0c 35 03 19 01 00 35 05 19 00 03 08 02"
    " 09 00 09 35 08 35 06 19 11 08 09 01 02"
    " 09 00 0d 35 0a 35 08 35 06 19 01 00 09 00 1b"
    " 09 01 00 25 07 48 65 61 64 73 65 74";

// The class 0x1105 comes as a 128-bit UUID on the Bluetooth base, and the protocol list holds a
// bare UUID instead of a sequence for each protocol. There is no name, profile list or additional
// list, so this record also serves the failing lookups.
constexpr const char* kObexRecord =
    "35 1e"
    " 09 00 01 35 11 1c 00 00 11 05 00 00 10 00 80 00 00 80 5f 9b 34 fb"
    " 09 00 04 35 03 19 01 00";

class SdpQueryTest : public SdpTest {
 protected:
  void SetUp() override {
    SdpTest::SetUp();
    // A failed assertion here is fatal, and GoogleTest then skips the test body, so nothing
    // follows the link of a missing record.
    ASSERT_TRUE(m_db.Parse(kHeadsetRecord));
    ASSERT_TRUE(m_db.Parse(kObexRecord));
    ASSERT_TRUE(m_db.Parse(kHeadsetRecord));
    // Records are linked in the order they were parsed. The pointers lead into the block of m_db
    // and are valid only while it lives.
    m_headset = m_db.FirstRecord();
    m_obex = m_headset->p_next_rec;
    m_secondHeadset = m_obex->p_next_rec;
  }

  TestDatabase m_db;
  tSDP_DISC_REC* m_headset = nullptr;
  tSDP_DISC_REC* m_obex = nullptr;
  tSDP_DISC_REC* m_secondHeadset = nullptr;
};

TEST_F(SdpQueryTest, FindsTopLevelAttributesById) {
  const tSDP_DISC_ATTR* name = SDP_FindAttributeInRec(m_headset, SDP_ATTR_SERVICE_NAME);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(Text(name), "Headset");
  // This record does hold the number 0x0100, but as the L2CAP UUID in its protocol list; the
  // search compares attribute ids, not values.
  EXPECT_EQ(SDP_FindAttributeInRec(m_obex, SDP_ATTR_SERVICE_NAME), nullptr);
  EXPECT_EQ(SDP_FindAttributeInRec(m_headset, 0x0003), nullptr);  // a nested UUID is no attribute
  EXPECT_EQ(SDP_FindAttributeInRec(nullptr, 0x0001), nullptr);
}

TEST_F(SdpQueryTest, FindsServicesByUuidFromAStartRecord) {
  const tBT_UUID headset = Uuid16(0x1108);
  EXPECT_EQ(SDP_FindServiceUUIDInDb(m_db.Db(), &headset, nullptr), m_headset);
  // The start record itself is not searched: starting from the first headset gives the second, and
  // starting from the last gives null.
  EXPECT_EQ(SDP_FindServiceUUIDInDb(m_db.Db(), &headset, m_headset), m_secondHeadset);
  EXPECT_EQ(SDP_FindServiceUUIDInDb(m_db.Db(), &headset, m_secondHeadset), nullptr);
  const tBT_UUID push = Uuid16(0x1105);  // stored 16-bit although it came as 128-bit
  EXPECT_EQ(SDP_FindServiceUUIDInDb(m_db.Db(), &push, nullptr), m_obex);
  tBT_UUID push32{};
  push32.len = LEN_UUID_32;
  push32.uu.uuid32 = 0x1105;
  EXPECT_EQ(SDP_FindServiceUUIDInDb(m_db.Db(), &push32, nullptr), nullptr);  // lengths must agree

  EXPECT_EQ(SDP_FindService16InDb(m_db.Db(), 0x1203, nullptr), m_headset);
  // With a start record the database pointer may be null, since the search goes on along the
  // record links.
  EXPECT_EQ(SDP_FindService16InDb(nullptr, 0x1108, m_headset), m_secondHeadset);
  EXPECT_EQ(SDP_FindService16InDb(nullptr, 0x1108, nullptr), nullptr);
  EXPECT_EQ(SDP_FindService16InDb(m_db.Db(), 0x0100, nullptr), nullptr);  // only the class list counts
}

TEST_F(SdpQueryTest, FindsProtocolsAndTheirParameter) {
  const tSDP_DISC_ATTR* list = SDP_FindAttributeInRec(m_headset, SDP_ATTR_PROTOCOL_LIST);
  tSDP_PROTOCOL_ELEM elem{};
  ASSERT_TRUE(SDP_FindProtocolInList(list, SDP_PROTOCOL_RFCOMM, &elem));
  EXPECT_EQ(+elem.protocol_uuid, SDP_PROTOCOL_RFCOMM);
  EXPECT_EQ(+elem.num_params, 1);
  EXPECT_EQ(+elem.params[0], 2);
  // The same elem still holds one parameter from RFCOMM, so a count of 0 shows that this hit sets
  // it anew.
  ASSERT_TRUE(SDP_FindProtocolInList(list, SDP_PROTOCOL_L2CAP, &elem));
  EXPECT_EQ(+elem.num_params, 0);
  EXPECT_FALSE(SDP_FindProtocolInList(list, SDP_PROTOCOL_OBEX, &elem));
  // Not a list of sequences: the name is text, the OBEX list holds a bare UUID.
  EXPECT_FALSE(SDP_FindProtocolInList(SDP_FindAttributeInRec(m_headset, SDP_ATTR_SERVICE_NAME), 0x0100, &elem));
  EXPECT_FALSE(SDP_FindProtocolInList(SDP_FindAttributeInRec(m_obex, SDP_ATTR_PROTOCOL_LIST), 0x0100, &elem));

  // In the main list L2CAP has no parameter, so finding 0x001B shows that attribute 0x000D was
  // searched. The OBEX record has L2CAP only in its main list and therefore fails.
  ASSERT_TRUE(SDP_FindAdditionalProtocolInRec(m_headset, SDP_PROTOCOL_L2CAP, &elem));
  EXPECT_EQ(+elem.num_params, 1);
  EXPECT_EQ(+elem.params[0], 0x001B);
  EXPECT_FALSE(SDP_FindAdditionalProtocolInRec(m_obex, SDP_PROTOCOL_L2CAP, &elem));
}

TEST_F(SdpQueryTest, ReadsProfileVersions) {
  UINT16 version = 0;
  ASSERT_TRUE(SDP_GetProfileVersionInRec(m_headset, 0x1108, &version));
  EXPECT_EQ(version, 0x0102);
  EXPECT_FALSE(SDP_GetProfileVersionInRec(m_headset, 0x111E, &version));
  EXPECT_FALSE(SDP_GetProfileVersionInRec(m_obex, 0x1105, &version));

  TestDatabase other;
  ASSERT_TRUE(other.Parse("35 0a 09 00 09 35 05 19 11 08 08 01"));  // not a sequence of sequences
  EXPECT_FALSE(SDP_GetProfileVersionInRec(other.FirstRecord(), 0x1108, &version));
  // This is the second record in other, hence the step to p_next_rec below. The element has the
  // right shape, a UUID and an integer, but 08 01 is one byte wide where a version needs two.
  ASSERT_TRUE(other.Parse("35 0c 09 00 09 35 07 35 05 19 11 08 08 01"));  // a one-byte version
  EXPECT_FALSE(SDP_GetProfileVersionInRec(other.FirstRecord()->p_next_rec, 0x1108, &version));
}

}  // namespace
