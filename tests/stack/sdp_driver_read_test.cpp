// The record read against a driver that says what the script says: lengths past the reply,
// short replies, lists that never end and sequences that contain themselves all fail the read
// (or stop) without reading or writing past the reply or the database.
#include "stack/sdp_driver_read.h"

#include <gmock/gmock.h>

#include "platform/bluetooth/stack_driver_sdp_requests.h"
#include "tests/stack/sdp_scripted_driver.h"
#include "tests/stack/sdp_test_support.h"

namespace {
using namespace sdp_test;

void PutLe(std::vector<BYTE>& out, size_t at, ULONGLONG value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
}

ScriptedReply RecordReply(ULONGLONG record, ULONGLONG first_attr) {
  std::vector<BYTE> r(SDP_DRIVER_REPLY_BYTES, 0);
  PutLe(r, SDP_REPLY_RECORD_COOKIE, record, 8);
  PutLe(r, SDP_REPLY_FIRST_ATTR_COOKIE, first_attr, 8);
  return {ERROR_SUCCESS, r};
}

// An attribute reply of `returned` bytes (the whole buffer by default).
ScriptedReply AttrReply(ULONGLONG next, UINT16 id, UINT8 type, UINT16 len, const std::vector<BYTE>& value,
                        size_t returned = SDP_DRIVER_REPLY_BYTES) {
  std::vector<BYTE> r(SDP_DRIVER_REPLY_BYTES, 0);
  PutLe(r, SDP_REPLY_NEXT_ATTR_COOKIE, next, 8);
  PutLe(r, SDP_REPLY_ATTR_ID, id, 2);
  PutLe(r, SDP_REPLY_ATTR_LEN_TYPE, static_cast<ULONGLONG>(type) << 12 | len, 2);
  std::copy(value.begin(), value.end(), r.begin() + SDP_REPLY_ATTR_VALUE);
  r.resize(returned);
  return {ERROR_SUCCESS, r};
}

ScriptedReply StatusReply(UINT16 status) {
  std::vector<BYTE> r(SDP_DRIVER_REPLY_BYTES, 0);
  PutLe(r, SDP_REPLY_STATUS, status, 2);
  return {ERROR_SUCCESS, r};
}

std::vector<BYTE> Cookie(ULONGLONG cookie) {
  std::vector<BYTE> v(8);
  PutLe(v, 0, cookie, 8);
  return v;
}

class SdpDriverReadTest : public ::testing::Test {
 protected:
  BOOLEAN Read() { return sdp_driver_read_records(m_driver.Handle(), 0, m_db.Db(), kDevice); }
  void Script(std::initializer_list<ScriptedReply> replies) {
    for (const auto& r : replies) m_driver.Driver().Add(r);
  }

  ScopedScriptedDriver m_driver;
  TestDatabase m_db;
};

TEST_F(SdpDriverReadTest, AWellFormedRecordIsReadWithItsSequence) {
  Script({RecordReply(1, 10), AttrReply(11, 0x0000, SDP_TYPE_UINT, 4, {0x05, 0x00, 0x01, 0x00}),
          AttrReply(0, 0x0001, SDP_TYPE_SEQUENCE, 3, Cookie(20)), AttrReply(0, 0, SDP_TYPE_UUID, 2, {0x05, 0x11}),
          RecordReply(0, 0)});
  ASSERT_TRUE(Read());
  ASSERT_EQ(m_db.RecordCount(), 1);
  const auto attrs = TopLevel(m_db.FirstRecord());
  ASSERT_EQ(attrs.size(), 2u);
  const UINT32 handle = attrs[0]->attr_value.u32;
  EXPECT_EQ(handle, 0x00010005u);
  ASSERT_EQ(Children(attrs[1]).size(), 1u);
  const UINT16 uuid = Children(attrs[1])[0]->attr_value.u16;
  EXPECT_EQ(uuid, 0x1105);
  EXPECT_EQ(m_db.Db()->mem_free, 16384 - SDP_DB_HEADER_BYTES - SDP_DRIVER_MIN_RECORD_BYTES);
}

struct LyingReply {
  const char* name;
  ScriptedReply attribute;
};

class LyingReplyTest : public SdpDriverReadTest, public ::testing::WithParamInterface<LyingReply> {};

TEST_P(LyingReplyTest, FailsTheReadWithoutCopyingPastTheReply) {
  ScopedSdpLog log(1);
  Script({RecordReply(1, 10), GetParam().attribute});
  EXPECT_FALSE(Read());
  EXPECT_THAT(log.Lines(), ::testing::Contains(::testing::StartsWith("SDP_IF - Read Attr failed, Code: ")));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LyingReplyTest,
    ::testing::Values(LyingReply{"LengthPastTheReturnedBytes", AttrReply(0, 0x0100, SDP_TYPE_TEXT, 40, {'a'}, 28 + 39)},
                      LyingReply{"FullLengthPastTheBuffer", AttrReply(0, 0x0100, SDP_TYPE_TEXT, 0xFFF, {'a'})},
                      LyingReply{"ShorterThanTheValueOffset", AttrReply(0, 0x0100, SDP_TYPE_TEXT, 0, {}, 27)},
                      LyingReply{"SequenceWithoutItsChildCookie", AttrReply(0, 1, SDP_TYPE_SEQUENCE, 3, {}, 30)},
                      LyingReply{"FailedStatus", StatusReply(SDP_DRIVER_NOT_FOUND)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdpDriverReadTest, AnAttributeFillingTheReplyExactlyIsTaken) {
  Script({RecordReply(1, 10), AttrReply(0, 0x0100, SDP_TYPE_TEXT, 1000, std::vector<BYTE>(1000, 'n')),
          RecordReply(0, 0)});
  ASSERT_TRUE(Read());
  EXPECT_EQ(Length(SDP_FindAttributeInRec(m_db.FirstRecord(), SDP_ATTR_SERVICE_NAME)), 1000);
}

// Lists whose cookies never end: each turn takes database space, so the read ends full.
TEST_F(SdpDriverReadTest, EndlessListsEndWhenTheDatabaseIsFull) {
  ScopedSdpLog log(2);
  for (int i = 0; i < 40; ++i) m_driver.Driver().Add(RecordReply(1, 0));  // records without attributes
  m_driver.Driver().Add(RecordReply(1, 10));
  for (int i = 0; i < 1000; ++i) m_driver.Driver().Add(AttrReply(10, 0x0100, SDP_TYPE_TEXT, 100, {}));
  EXPECT_FALSE(Read());
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP - DB full 2"));
  EXPECT_LT(m_driver.Driver().Requests(), 1041u);
}

TEST_F(SdpDriverReadTest, EndlessRecordsWithoutAttributesEndTheRead) {
  ScopedSdpLog log(2);
  for (int i = 0; i < 2000; ++i) m_driver.Driver().Add(RecordReply(1, 0));
  EXPECT_FALSE(Read());
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP - DB full 0"));
  EXPECT_EQ(m_driver.Driver().Requests(), (16384 - SDP_DB_HEADER_BYTES) / SDP_DISC_REC_BYTES);
}

TEST_F(SdpDriverReadTest, ASequenceHoldingItselfStopsAtTheNestingLimit) {
  ScopedSdpLog log(1);
  m_driver.Driver().Add(RecordReply(1, 10));
  for (int i = 0; i < SDP_DRIVER_MAX_ATTR_DEPTH; ++i) {
    m_driver.Driver().Add(AttrReply(0, 0x0004, SDP_TYPE_SEQUENCE, 3, Cookie(10)));
  }
  m_driver.Driver().Add(RecordReply(0, 0));
  ASSERT_TRUE(Read());
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP app_sdp_if- attr nesting too deep: 6"));
  int depth = 0;
  for (const tSDP_DISC_ATTR* a = m_db.FirstRecord()->p_first_attr; a != nullptr; a = a->attr_value.p_sub_attr) ++depth;
  EXPECT_EQ(depth, SDP_DRIVER_MAX_ATTR_DEPTH);
}

TEST_F(SdpDriverReadTest, AFailedRecordRequestFailsTheRead) {
  ScopedSdpLog log(1);
  Script({{ERROR_GEN_FAILURE, {}}});
  EXPECT_FALSE(Read());
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_IF - Read Rec IOCtl failed, Code: 31"));
  Script({{ERROR_SUCCESS, {}}});  // no bytes: not even a status
  EXPECT_FALSE(Read());
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_IF - Read Rec failed, Code: 65523"));
}

}  // namespace
