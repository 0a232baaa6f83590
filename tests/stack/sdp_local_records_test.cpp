// The local record database on the Windows stack: handles from 0x20000, attributes kept sorted
// and bounded, the values the builders write, the record stream, and publishing to Windows.
#include <gmock/gmock.h>

#include "platform/winsock/winsock.h"
#include "stack/sdp_local_db.h"
#include "stack/sdp_local_publish.h"
#include "stack/sdp_utils.h"
#include "tests/stack/sdp_driver_test_support.h"

namespace {
using namespace sdp_test;
using ::testing::ElementsAre;

// Drives the local SDP record database through its public calls, then checks what it stored by two
// routes: looking inside the records and reading back the serialized stream. Most tests create a
// record, add attributes with the raw call or a builder, and compare the stored type and value
// bytes with hex. The database is shared by the whole process, so SDP_Init runs before and after
// each test in this fixture, and expectations such as a first handle of 0x20000 depend on that.
// The parameterized suites cover the builders and the encoding of single attributes, and the last
// tests carry records on to Winsock.
class SdpLocalRecordsTest : public SdpDriverTest {
 protected:
  void SetUp() override {
    SdpDriverTest::SetUp();
    SDP_Init();
  }
  // Undoes SetUp in reverse order: the database is reset while the base fixture is still in place.
  void TearDown() override {
    SDP_Init();
    SdpDriverTest::TearDown();
  }

  // The attribute's type and value bytes, or nothing.
  static std::pair<int, Bytes> Attribute(UINT32 handle, UINT16 id) {
    // The lookups return pointers into the database, so the lock is held until the value has been
    // copied out.
    std::lock_guard<std::mutex> hold(sdp_db_lock());
    // Passing the same id as both ends of the range makes this an exact lookup. The type -1 below
    // marks a missing attribute, as distinct from one with an empty value.
    const tSDP_ATTRIBUTE* a = sdp_db_find_attr_in_range(sdp_db_find_record(handle), id, id);
    if (a == nullptr) return {-1, {}};
    return {a->type, Bytes(a->value, a->value + a->len)};
  }
  static std::vector<UINT16> Ids(UINT32 handle) {
    std::lock_guard<std::mutex> hold(sdp_db_lock());
    const tSDP_RECORD* r = sdp_db_find_record(handle);
    std::vector<UINT16> ids;
    // A handle without a record gives an empty list. An existing record gives at least 0x0000, its
    // handle attribute, so an empty result means that the record is gone.
    for (UINT16 i = 0; r != nullptr && i < r->num_attributes; ++i) ids.push_back(r->attribute[i].id);
    return ids;
  }
  static Bytes Stream(UINT32 handle) {
    Bytes out(1000);
    // The length goes in as the room in the buffer and comes back as the size of the stream, which
    // trims the result.
    UINT32 length = static_cast<UINT32>(out.size());
    EXPECT_TRUE(SDP_GetRecord(handle, out.data(), &length));
    out.resize(length);
    return out;
  }
};

TEST_F(SdpLocalRecordsTest, RecordsStartAt0x20000AndCarryTheirHandle) {
  const UINT32 first = SDP_CreateRecord();
  const UINT32 second = SDP_CreateRecord();
  EXPECT_EQ(first, 0x20000u);
  EXPECT_EQ(second, 0x20001u);
  EXPECT_EQ(Attribute(first, 0x0000), std::make_pair(int{SDP_TYPE_UINT}, HexBytes("00 02 00 00")));
  EXPECT_TRUE(SDP_DeleteRecord(second));
  // Deleting a handle that is already gone reports failure.
  EXPECT_FALSE(SDP_DeleteRecord(second));
  // With 0x20001 deleted, 0x20000 is the last record, so the next handle is 0x20001 again. A
  // handle can therefore come to mean a different record later.
  EXPECT_EQ(SDP_CreateRecord(), 0x20001u);  // the last record's handle plus one
}

TEST_F(SdpLocalRecordsTest, AttributesAreSortedReplacedAndBoundedAt32) {
  const UINT32 h = SDP_CreateRecord();
  const UINT8 a[] = {1}, b[] = {2};
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0200, SDP_TYPE_UINT, 1, a));
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0100, SDP_TYPE_UINT, 1, a));
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0100, SDP_TYPE_UINT, 1, b));
  // The ids went in as 0x0200, 0x0100, 0x0100. The order is by id, and the second 0x0100 replaced
  // the first value instead of adding an entry.
  EXPECT_THAT(Ids(h), ElementsAre(0x0000, 0x0100, 0x0200));
  EXPECT_EQ(Attribute(h, 0x0100).second, Bytes{2});
  // The record already holds three attributes, counting the handle, so the loop adds 29 more, ids
  // 0x0300 to 0x031C, to reach 32.
  for (UINT16 id = 0x0300; Ids(h).size() < SDP_MAX_REC_ATTR; ++id) ASSERT_TRUE(SDP_AddAttribute(h, id, SDP_TYPE_UINT, 1, a));
  // A low id would sort near the front, but a full record takes no new id, wherever it belongs.
  EXPECT_FALSE(SDP_AddAttribute(h, 0x0001, SDP_TYPE_UINT, 1, a));
  EXPECT_TRUE(SDP_AddAttribute(h, 0x0200, SDP_TYPE_UINT, 1, b));  // a replacement still fits
  EXPECT_EQ(Ids(h).size(), SDP_MAX_REC_ATTR);
  EXPECT_TRUE(SDP_DeleteAttribute(h, 0x0200));
  EXPECT_FALSE(SDP_DeleteAttribute(h, 0x0200));
  EXPECT_FALSE(SDP_AddAttribute(0x20099, 0x0001, SDP_TYPE_UINT, 1, a));
}

TEST_F(SdpLocalRecordsTest, ValuesOf496BytesOrMoreAreCut) {
  const UINT32 h = SDP_CreateRecord();
  const Bytes text(600, 't');
  ScopedSdpLog log(5);
  // The call succeeds although 104 of the 600 bytes are dropped; only the log tells the caller.
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0100, SDP_TYPE_TEXT, 600, text.data()));
  EXPECT_EQ(Attribute(h, 0x0100).second.size(), 496u);
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_AddAttribute: attr_len:600 too long. truncate to SDP_MAX_ATTR_LEN(496)"));
}

TEST_F(SdpLocalRecordsTest, TheDatabaseHolds64Records) {
  for (int i = 0; i < SDP_MAX_RECORDS; ++i) ASSERT_NE(SDP_CreateRecord(), 0u);
  // Zero is the failure result, so callers must compare with it before using the handle.
  EXPECT_EQ(SDP_CreateRecord(), 0u);
}

// Each builder's value, as the record keeps it (a sequence's contents).
struct BuilderCase {
  const char* name;
  // Runs one builder on a fresh record and passes on its result, so that a refused build fails the
  // test before any bytes are compared.
  std::function<BOOLEAN(UINT32)> build;
  UINT16 id;
  const char* value;
};

// Encodes as 19 01 00 09 00 19: a UUID of three bytes, then the parameter as a two-byte integer.
// With its own header, 35 06, the element takes 8 bytes.
const tSDP_PROTOCOL_ELEM kL2cap{SDP_PROTOCOL_L2CAP, 1, {0x0019}};
// The RFCOMM parameter is written as a one-byte integer, 08 05, where the L2CAP one takes two
// bytes.
const tSDP_PROTOCOL_ELEM kRfcomm5{SDP_PROTOCOL_RFCOMM, 1, {5}};
const tSDP_PROTOCOL_ELEM kObex{SDP_PROTOCOL_OBEX, 0, {0}};

class BuilderTest : public SdpLocalRecordsTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(BuilderTest, WritesItsValue) {
  const UINT32 h = SDP_CreateRecord();
  ASSERT_TRUE(GetParam().build(h));
  // The stored value leaves out the outer sequence header, which is added only when the attribute
  // is written to a stream. Six bytes of service classes, for example, would get 35 06 in front
  // there.
  EXPECT_EQ(Attribute(h, GetParam().id), std::make_pair(int{SDP_TYPE_SEQUENCE}, HexBytes(GetParam().value)));
}

INSTANTIATE_TEST_SUITE_P(
    Builders, BuilderTest,
    ::testing::Values(
        BuilderCase{"RfcommChannelInOneByte",
                    [](UINT32 h) {
                      const tSDP_PROTOCOL_ELEM list[] = {kL2cap, kRfcomm5, kObex};
                      return SDP_AddProtocolList(h, 3, list);
                    },
                    0x0004, "35 06 19 01 00 09 00 19 35 05 19 00 03 08 05 35 03 19 00 08"},
        BuilderCase{"AdditionalLists",
                    [](UINT32 h) {
                      // Each inner list gets a header of its own. The first holds 8 + 7 = 15
                      // bytes, hence 35 0f, and the second holds the 5 bytes of the OBEX element,
                      // hence 35 05.
                      const tSDP_PROTO_LIST_ELEM lists[] = {{2, {kL2cap, kRfcomm5}}, {1, {kObex}}};
                      return SDP_AddAdditionProtoLists(h, 2, lists);
                    },
                    0x000D, "35 0f 35 06 19 01 00 09 00 19 35 05 19 00 03 08 05 35 05 35 03 19 00 08"},
        BuilderCase{"ProfileDescriptor", [](UINT32 h) { return SDP_AddProfileDescriptorList(h, 0x1108, 0x0102); },
                    0x0009, "35 06 19 11 08 09 01 02"},
        BuilderCase{"LanguageBase", [](UINT32 h) { return SDP_AddLanguageBaseAttrIDList(h, 0x656E, 0x006A, 0x0100); },
                    0x0006, "09 65 6e 09 00 6a 09 01 00"},
        BuilderCase{"ServiceClasses",
                    [](UINT32 h) {
                      const UINT16 uuids[] = {0x1108, 0x1203};
                      return SDP_AddServiceClassIdList(h, 2, uuids);
                    },
                    0x0001, "19 11 08 19 12 03"},
        BuilderCase{"UuidSequence",
                    [](UINT32 h) {
                      const UINT16 uuids[] = {0x1105};
                      return SDP_AddUuidSequence(h, 0x0005, 1, uuids);
                    },
                    0x0005, "19 11 05"},
        BuilderCase{"Sequence",
                    [](UINT32 h) {
                      // Types, lengths and values are parallel arrays, one entry per element. The
                      // two-byte integer has its size in the descriptor, 09, while the text needs
                      // a length byte, 25 03.
                      const UINT8 types[] = {SDP_TYPE_UINT, SDP_TYPE_TEXT};
                      const UINT8 lens[] = {2, 3};
                      const UINT8 n[] = {0x01, 0x02}, t[] = {'a', 'b', 'c'};
                      const UINT8* values[] = {n, t};
                      return SDP_AddSequence(h, 0x0301, 2, types, lens, values);
                    },
                    0x0301, "09 01 02 25 03 61 62 63"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdpLocalRecordsTest, LongSequencesKeepTheLeadingElementsThatFit) {
  const UINT32 h = SDP_CreateRecord();
  const Bytes big(200, 'x');
  const UINT8 types[] = {SDP_TYPE_TEXT, SDP_TYPE_TEXT, SDP_TYPE_TEXT};
  const UINT8 lens[] = {200, 200, 200};
  const UINT8* values[] = {big.data(), big.data(), big.data()};
  ScopedSdpLog log(2);
  ASSERT_TRUE(SDP_AddSequence(h, 0x0301, 3, types, lens, values));
  // Each text takes 2 header bytes and 200 of data. Two make 404, and a third would make 606, past
  // the 496-byte limit, so it is left out whole rather than cut.
  EXPECT_EQ(Attribute(h, 0x0301).second.size(), 2u * 202);
  std::vector<UINT16> uuids(200, 0x1105);
  ASSERT_TRUE(SDP_AddUuidSequence(h, 0x0005, 200, uuids.data()));
  // After 164 UUIDs of 3 bytes the value has 492 bytes, so one more is added, giving 495.
  EXPECT_EQ(Attribute(h, 0x0005).second.size(), 495u);  // stops after the UUID passing 493 bytes
  EXPECT_THAT(log.Lines(), ElementsAre("SDP_AddSequence - too long, add 2 elements of 3",
                                       "SDP_AddUuidSequence - too long, add 165 uuids of 200"));
}

// Unlike the two sequence builders that shorten their input, these builders return false, and the
// record keeps only its handle attribute, with no partial list.
TEST_F(SdpLocalRecordsTest, ListsThatCannotFitAreRefusedAndStoreNothing) {
  const UINT32 h = SDP_CreateRecord();
  std::vector<UINT16> uuids(200, 0x1105);
  EXPECT_FALSE(SDP_AddServiceClassIdList(h, 200, uuids.data()));
  std::vector<tSDP_PROTOCOL_ELEM> elems(70, kL2cap);
  // Seventy elements of 8 bytes need 560 bytes, more than an attribute value can hold.
  EXPECT_FALSE(SDP_AddProtocolList(h, 70, elems.data()));
  // This list would be short, so it is the parameter count of 2 that gets it refused.
  const tSDP_PROTOCOL_ELEM two_params{SDP_PROTOCOL_L2CAP, 2, {1}};
  EXPECT_FALSE(SDP_AddProtocolList(h, 1, &two_params));
  const tSDP_PROTO_LIST_ELEM four{4, {kL2cap, kL2cap, kL2cap}};
  EXPECT_FALSE(SDP_AddAdditionProtoLists(h, 1, &four));
  EXPECT_THAT(Ids(h), ElementsAre(0x0000));
}

TEST_F(SdpLocalRecordsTest, RecordsAreFoundByEveryUuidTheyHold) {
  const UINT32 push = SDP_CreateRecord();
  const UINT32 headset = SDP_CreateRecord();
  const UINT16 push_class[] = {0x1105};
  const UINT16 headset_class[] = {0x1108, 0x1203};
  ASSERT_TRUE(SDP_AddServiceClassIdList(push, 1, push_class));
  ASSERT_TRUE(SDP_AddServiceClassIdList(headset, 2, headset_class));
  // A 32-bit UUID is stored with its high byte first, so these bytes are 0x00001131.
  const UINT8 uuid[] = {0x00, 0x00, 0x11, 0x31};
  ASSERT_TRUE(SDP_AddAttribute(headset, 0x0302, SDP_TYPE_UUID, 4, uuid));
  tSDP_UUID_SEQ list{};
  list.num_uuids = 2;
  // The search asks for each UUID in a width other than the stored one: 0x1203 was stored in 16
  // bits and 0x1131 in 32. They also sit in different attributes, so the match goes by value
  // across the whole record.
  list.uuid_entry[0] = sdpu_uuid_to_filter(tBT_UUID{LEN_UUID_32, {.uuid32 = 0x1203}});
  list.uuid_entry[1] = sdpu_uuid_to_filter(tBT_UUID{LEN_UUID_16, {.uuid16 = 0x1131}});
  // Taken only after the records are built, and held to the end because found points into the
  // database.
  std::lock_guard<std::mutex> hold(sdp_db_lock());
  const tSDP_RECORD* found = sdp_db_find_record_with_uuids(nullptr, &list);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->record_handle, headset);
  // The search resumes after the record passed in. The headset record is the last one, so nothing
  // follows.
  EXPECT_EQ(sdp_db_find_record_with_uuids(found, &list), nullptr);
  list.num_uuids = 33;
  EXPECT_EQ(sdp_db_find_record_with_uuids(nullptr, &list), nullptr);
}

struct EntryCase {
  UINT8 type;
  UINT32 len;
  const char* head;  // the id element and the value's header
};

class AttrEntryTest : public ::testing::TestWithParam<EntryCase> {};

// The header depends on type and length. An integer of 4 bytes has a descriptor of its own, 0a,
// but one of 3 bytes needs an explicit length, 0d 03. A length of 255 still fits one byte, while
// 300 takes two, 01 2c.
TEST_P(AttrEntryTest, WritesIdHeaderAndValue) {
  tSDP_ATTRIBUTE a{};
  a.id = 0x0102;
  a.type = GetParam().type;
  a.len = GetParam().len;
  std::fill(a.value, a.value + a.len, 0xAB);
  Bytes out(600, 0xEE);
  UINT8* end = sdpu_write_attr_entry(out.data(), out.data() + out.size(), &a);
  ASSERT_NE(end, nullptr);
  const Bytes head = HexBytes(GetParam().head);
  ASSERT_EQ(static_cast<size_t>(end - out.data()), head.size() + a.len);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(head.size())), head);
  // With room for one byte less than the entry needs, the writer returns nullptr; the exact fit is
  // the smallest that works.
  EXPECT_EQ(sdpu_write_attr_entry(out.data(), out.data() + head.size() + a.len - 1, &a), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Types, AttrEntryTest,
                         ::testing::Values(EntryCase{SDP_TYPE_UINT, 4, "09 01 02 0a"},
                                           EntryCase{SDP_TYPE_UUID, 16, "09 01 02 1c"},
                                           EntryCase{SDP_TYPE_UINT, 3, "09 01 02 0d 03"},
                                           EntryCase{SDP_TYPE_TEXT, 2, "09 01 02 25 02"},
                                           EntryCase{SDP_TYPE_SEQUENCE, 300, "09 01 02 36 01 2c"},
                                           EntryCase{SDP_TYPE_URL, 255, "09 01 02 45 ff"}));

TEST_F(SdpLocalRecordsTest, TheStreamIsOneSequenceWithItsHeaderSized) {
  const UINT32 h = SDP_CreateRecord();
  // The handle attribute takes 3 bytes for its id and 5 for its value, which gives the 08 in the
  // header.
  EXPECT_EQ(Stream(h), HexBytes("35 08 09 00 00 0a 00 02 00 00"));
  const Bytes text(300, 'n');
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0100, SDP_TYPE_TEXT, 300, text.data()));
  const Bytes long_stream = Stream(h);
  ASSERT_EQ(long_stream.size(), 3u + 8 + 6 + 300);
  // The contents are 8 + 306 = 314 bytes, 0x013a, too many for a one-byte length, so the header
  // grows from two bytes to three.
  EXPECT_EQ(Bytes(long_stream.begin(), long_stream.begin() + 3), HexBytes("36 01 3a"));
  UINT32 small = 10;
  Bytes buffer(10);
  EXPECT_FALSE(SDP_GetRecord(h, buffer.data(), &small));
  // A buffer that is too small fails the call but reports the size needed, 317 here, so the caller
  // can retry.
  EXPECT_EQ(small, long_stream.size());
}

TEST_F(SdpLocalRecordsTest, TheStreamEndsBeforeTheFirstAttributePastTheRoom) {
  const UINT32 h = SDP_CreateRecord();
  const Bytes text(496, 'n');
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0100, SDP_TYPE_TEXT, 496, text.data()));
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0101, SDP_TYPE_TEXT, 496, text.data()));
  // This entry needs only 9 bytes and would fit after the first 513. Its absence shows that
  // writing stops at the first misfit instead of skipping it.
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0102, SDP_TYPE_TEXT, 4, text.data()));
  const Bytes stream = Stream(h);
  EXPECT_EQ(stream.size(), 3u + 8 + 502);  // the second name does not fit, and nothing after it goes
}

TEST_F(SdpLocalRecordsTest, PublishThenWithdraw) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const UINT32 h = SDP_CreateRecord();
  const UINT16 classes[] = {0x1105};
  ASSERT_TRUE(SDP_AddServiceClassIdList(h, 1, classes));
  ScopedSdpLog log(4);
  ASSERT_TRUE(SDP_PublishRecord(h, 0x10));
  auto published = zel::winsock::PublishedRecords();
  ASSERT_EQ(published.size(), 1u);
  // The caller's 0x10 reaches Winsock three bits higher, as 0x80, while the log line checked below
  // shows the caller's value.
  EXPECT_EQ(published[0].codServiceBits, 0x80u);
  EXPECT_EQ(published[0].record, Stream(h));
  EXPECT_EQ(published[0].handle, sdp_published_handle(h));
  ASSERT_TRUE(SDP_PublishRecord(h, 0x10));  // published again, not twice
  EXPECT_EQ(zel::winsock::PublishedRecords().size(), 1u);
  // Deleting the record also withdraws its advertisement and forgets the Winsock handle.
  EXPECT_TRUE(SDP_DeleteRecord(h));
  EXPECT_TRUE(zel::winsock::PublishedRecords().empty());
  EXPECT_EQ(sdp_published_handle(h), nullptr);
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_IF - _SDP_SetRecord service advertised successfully, service bits:0x10"));
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_IF - _SDP_SetRecord service deleted from advertising successfully"));
  WSACleanup();
}

TEST_F(SdpLocalRecordsTest, PublishingWithoutWinsockFailsAndSaysWhy) {
  // The record exists, so the failure below comes from Winsock: 10093 is WSANOTINITIALISED.
  const UINT32 h = SDP_CreateRecord();
  zel::winsock::ResetForTest();  // the Windows stack's first load starts Winsock for good
  ScopedSdpLog log(1);
  EXPECT_FALSE(SDP_PublishRecord(h, 0));
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_IF - _SDP_SetRecord WSASetService failed. WSAGetLastError = 10093"));
  EXPECT_FALSE(_SDP_SetRecord(h, 1, 0));
  EXPECT_FALSE(_SDP_SetRecord(0x20077, SDP_SET_RECORD_PUBLISH, 0));
}

TEST_F(SdpLocalRecordsTest, DeletingHandleZeroOnTheWindowsStackDeletesEveryLocalRecord) {
  UseWindowsStack();
  const UINT32 first = SDP_CreateRecord();
  const UINT32 second = SDP_CreateRecord();
  // Zero acts as a wildcard here, and it is also what SDP_CreateRecord returns when the database
  // is full, so an unchecked result must not reach this call.
  EXPECT_TRUE(SDP_DeleteRecord(0));
  EXPECT_TRUE(Ids(first).empty());
  EXPECT_TRUE(Ids(second).empty());
  // The records are removed from the local database alone; no delete request goes to the driver.
  EXPECT_TRUE(Inputs(IOCTL_SDP_DELETE_RECORD).empty());
}

}  // namespace
