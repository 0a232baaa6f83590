// Records in the driver: each operation is one request of exact bytes; a failed request or a
// driver status is FALSE with the operation's log line; lists the request cannot carry are
// refused before anything is sent.
#include <gmock/gmock.h>

#include <functional>

#include "tests/stack/sdp_driver_test_support.h"

namespace {
using namespace sdp_test;
using ::testing::Contains;

constexpr UINT32 kFirstDriverHandle = 0x00010000;

class SdpDriverRecordsTest : public SdpDriverTest {
 protected:
  void SetUp() override {
    SdpDriverTest::SetUp();
    // Without a Windows radio up, records go to the driver.
    m_world->SetRadio(std::nullopt);
    BTM_ResetCachedState();
  }
  // A driver record with no request of it seen yet.
  UINT32 NewRecord() {
    const UINT32 h = SDP_CreateRecord();
    EXPECT_EQ(h, kFirstDriverHandle);
    zel::bluetooth::ClearStackDriverRequests();
    return h;
  }
};

struct RequestCase {
  const char* name;
  std::function<BOOLEAN(UINT32)> operation;
  DWORD code;
  const char* head;  // the request's first bytes; the rest, up to its size, are zeros
  size_t size;
};

class RequestTest : public SdpDriverRecordsTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTest, SendsExactlyItsRequest) {
  const RequestCase& c = GetParam();
  const UINT32 h = NewRecord();
  ASSERT_TRUE(c.operation(h));
  const auto requests = zel::bluetooth::StackDriverRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, c.code);
  Bytes expected = HexBytes(c.head);
  expected.resize(c.size, 0);
  EXPECT_EQ(requests[0].input, expected);
}

const tSDP_PROTOCOL_ELEM kL2cap{SDP_PROTOCOL_L2CAP, 1, {0x0019}};
const tSDP_PROTOCOL_ELEM kRfcomm5{SDP_PROTOCOL_RFCOMM, 1, {5}};

INSTANTIATE_TEST_SUITE_P(
    Operations, RequestTest,
    ::testing::Values(
        RequestCase{"AddAttribute",
                    [](UINT32 h) { return SDP_AddAttribute(h, 0x0100, SDP_TYPE_TEXT, 3, reinterpret_cast<const UINT8*>("abc")); },
                    IOCTL_SDP_ADD_ATTRIBUTE, "00 00 01 00 00 01 04 03 00 00 00 61 62 63", 14},
        RequestCase{"AddSequence",
                    [](UINT32 h) {
                      const UINT8 types[] = {SDP_TYPE_UINT};
                      const UINT8 lens[] = {2};
                      const UINT8 v[] = {0x12, 0x34};
                      const UINT8* values[] = {v};
                      return SDP_AddSequence(h, 0x0301, 1, types, lens, values);
                    },
                    IOCTL_SDP_ADD_SEQUENCE,
                    "00 00 01 00 01 03 01 00 01 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 12 34", 2578},
        RequestCase{"AddUuidSequence",
                    [](UINT32 h) {
                      const UINT16 uuids[] = {0x1105};
                      return SDP_AddUuidSequence(h, 0x0005, 1, uuids);
                    },
                    IOCTL_SDP_ADD_UUID_SEQUENCE, "00 00 01 00 05 00 01 00 05 11", 28},
        RequestCase{"AddProtocolList",
                    [](UINT32 h) {
                      const tSDP_PROTOCOL_ELEM list[] = {kL2cap, kRfcomm5};
                      return SDP_AddProtocolList(h, 2, list);
                    },
                    IOCTL_SDP_ADD_PROTOCOL_LIST, "00 00 01 00 02 00 00 01 01 00 19 00 03 00 01 00 05 00", 66},
        RequestCase{"AddAdditionProtoLists",
                    [](UINT32 h) {
                      const tSDP_PROTO_LIST_ELEM lists[] = {{1, {kRfcomm5}}};
                      return SDP_AddAdditionProtoLists(h, 1, lists);
                    },
                    IOCTL_SDP_ADD_ADDITION_PROTO_LISTS, "00 00 01 00 01 00 01 00 03 00 01 00 05 00", 206},
        RequestCase{"AddProfileDescriptorList", [](UINT32 h) { return SDP_AddProfileDescriptorList(h, 0x1108, 0x0102); },
                    IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST, "00 00 01 00 08 11 02 01", 8},
        RequestCase{"AddLanguageBaseAttrIDList",
                    [](UINT32 h) { return SDP_AddLanguageBaseAttrIDList(h, 0x656E, 0x006A, 0x0100); },
                    IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST, "00 00 01 00 6e 65 6a 00 00 01", 10},
        RequestCase{"AddServiceClassIdList",
                    [](UINT32 h) {
                      const UINT16 uuids[] = {0x1108, 0x1203};
                      return SDP_AddServiceClassIdList(h, 2, uuids);
                    },
                    IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST, "00 00 01 00 02 00 08 11 03 12", 26},
        RequestCase{"DeleteRecord", [](UINT32 h) { return SDP_DeleteRecord(h); }, IOCTL_SDP_DELETE_RECORD,
                    "00 00 01 00", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdpDriverRecordsTest, RecordsAreCreatedInTheDriverWithOrWithoutAClass) {
  EXPECT_EQ(SDP_CreateRecord(), kFirstDriverHandle);
  tBT_UUID push{};
  push.len = LEN_UUID_16;
  push.uu.uuid16 = 0x1105;
  EXPECT_EQ(SDP_CreateRecordWithUuid(&push), kFirstDriverHandle + 1);
  const auto creates = Inputs(IOCTL_SDP_CREATE_RECORD);
  ASSERT_EQ(creates.size(), 2u);
  Bytes without(19, 0), with = HexBytes("01 02 00 05 11");
  with.resize(19, 0);
  EXPECT_EQ(creates[0], without);
  EXPECT_EQ(creates[1], with);
  const auto records = zel::bluetooth::StackDriverSdpRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].attributes.count(0x0001), 1u);
  const size_t before = zel::bluetooth::StackDriverRequests().size();
  EXPECT_TRUE(SDP_PublishRecord(kFirstDriverHandle, 0x10));  // the driver publishes its own
  EXPECT_EQ(zel::bluetooth::StackDriverRequests().size(), before);
}

TEST_F(SdpDriverRecordsTest, FailuresAreFalseWithTheOperationsLogLine) {
  const UINT32 h = NewRecord();
  ScopedSdpLog log(2);
  m_world->SetFault("kernel.addAttribute.error", std::int64_t{31});
  const UINT8 v[] = {1};
  EXPECT_FALSE(SDP_AddAttribute(h, 0x0200, SDP_TYPE_UINT, 1, v));
  m_world->SetFault("kernel.addAttribute.error", std::int64_t{0});
  EXPECT_FALSE(SDP_AddAttribute(h + 7, 0x0200, SDP_TYPE_UINT, 1, v));  // no such record in the driver
  m_world->SetFault("kernel.createRecord.status", std::int64_t{2});
  EXPECT_EQ(SDP_CreateRecord(), 0u);
  EXPECT_THAT(log.Lines(), Contains("SDP_IF - SDP_AddAttribute IOCtl failed, Code: 31"));
  EXPECT_THAT(log.Lines(), Contains("SDP_IF - SDP_AddAttribute failed, error: 0x1"));
  EXPECT_THAT(log.Lines(), Contains("SDP_IF - CreateRec failed"));
}

TEST_F(SdpDriverRecordsTest, ListsLongerThanTheRequestHoldsAreNotSent) {
  const UINT32 h = NewRecord();
  const std::vector<UINT16> uuids(11, 0x1105);
  const std::vector<tSDP_PROTOCOL_ELEM> elems(11, kL2cap);
  const std::vector<tSDP_PROTO_LIST_ELEM> lists(11, tSDP_PROTO_LIST_ELEM{1, {kL2cap}});
  std::vector<UINT8> types(11, SDP_TYPE_UINT), lens(11, 1);
  const UINT8 one = 1;
  std::vector<const UINT8*> values(11, &one);
  EXPECT_FALSE(SDP_AddServiceClassIdList(h, 11, uuids.data()));
  EXPECT_FALSE(SDP_AddUuidSequence(h, 0x0005, 11, uuids.data()));
  EXPECT_FALSE(SDP_AddProtocolList(h, 11, elems.data()));
  EXPECT_FALSE(SDP_AddAdditionProtoLists(h, 11, lists.data()));
  EXPECT_FALSE(SDP_AddSequence(h, 0x0301, 11, types.data(), lens.data(), values.data()));
  EXPECT_TRUE(zel::bluetooth::StackDriverRequests().empty());
}

TEST_F(SdpDriverRecordsTest, ADriverValueIsCutTo496Bytes) {
  const UINT32 h = NewRecord();
  const Bytes text(600, 't');
  ASSERT_TRUE(SDP_AddAttribute(h, 0x0100, SDP_TYPE_TEXT, 600, text.data()));
  const auto adds = Inputs(IOCTL_SDP_ADD_ATTRIBUTE);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].size(), 11u + 496);
  EXPECT_EQ(Bytes(adds[0].begin() + 7, adds[0].begin() + 11), HexBytes("f0 01 00 00"));
}

TEST_F(SdpDriverRecordsTest, InitRegistersTheSdpServiceAndTheTraceLevelReachesTheDriver) {
  zel::bluetooth::ClearStackDriverRequests();
  SDP_Init();
  const auto security = Inputs(IOCTL_BTM_SET_SECURITY_LEVEL);
  ASSERT_EQ(security.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(security[0].data())), "Service Discovery");
  EXPECT_EQ(SDP_SetTraceLevel(3), 3);
  EXPECT_EQ(sdp_trace_level(), 3);
  EXPECT_THAT(Inputs(IOCTL_SDP_SET_TRACE_LEVEL), ::testing::ElementsAre(Bytes{3}));
  sdp_set_trace_level(0);
}

}  // namespace
