// The threaded Winsock discovery: the class asked for, network records left out, one retry,
// the abort, its parser's rules; and the Windows-stack searches that run it on their threads.
#include "stack/sdp_discovery_thread.h"

#include <gmock/gmock.h>

#include <thread>

#include "platform/kernel/clock.h"
#include "platform/winsock/winsock_error.h"
#include "platform/winsock/winsock_faults.h"
#include "tests/stack/sdp_driver_test_support.h"

namespace {
using namespace sdp_test;
using ::testing::Contains;
using ::testing::ElementsAre;

std::vector<UINT16> g_statuses;
void RecordStatus(UINT16 status) { g_statuses.push_back(status); }

GUID BaseGuid(UINT32 value) {
  GUID g = BLUETOOTH_BASE_GUID;
  g.Data1 = value;
  return g;
}

class SdpDiscoveryThreadTest : public SdpTest {
 protected:
  void SetUp() override {
    SdpTest::SetUp();
    g_statuses.clear();
    AddRadio(*m_world);
  }
  void InitDb(TestDatabase& db, std::vector<tBT_UUID> uuids) {
    ASSERT_TRUE(SDP_InitDiscoveryDb(db.Db(), 16384, static_cast<UINT16>(uuids.size()), uuids.data(), 0, nullptr));
  }
};

TEST_F(SdpDiscoveryThreadTest, AsksForTheOneFilterClassOrForEveryRecord) {
  zel::clock::ScopedManualClock clock(zel::clock::AutoAdvance::Yes);  // the class not found is asked twice
  AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset")});
  tBT_UUID u16{LEN_UUID_16, {.uuid16 = 0x1108}};
  tBT_UUID u128{LEN_UUID_128, {}};
  const UINT8 bytes[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(u128.uu.uuid128, bytes, 16);
  const GUID expected128 = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (const auto& filters : {std::vector<tBT_UUID>{u16}, std::vector<tBT_UUID>{u128}, std::vector<tBT_UUID>{u16, u16}}) {
    TestDatabase db;
    InitDb(db, filters);
    MsServiceDiscoveryWithAbort(kDevice, db.Db(), RecordStatus);
  }
  const auto calls = zel::winsock::LookupCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[0].serviceClass == BaseGuid(0x1108));
  EXPECT_TRUE(calls[1].serviceClass == expected128);
  EXPECT_TRUE(calls[2].serviceClass == expected128);
  EXPECT_TRUE(calls[3].serviceClass == BaseGuid(0x0100));  // L2CAP: every record
  for (const auto& call : calls) EXPECT_EQ(call.controlFlags, 0x1200u);
  EXPECT_THAT(g_statuses, ElementsAre(SDP_STATUS_OK, SDP_STATUS_NO_RECORD, SDP_STATUS_OK));
}

TEST_F(SdpDiscoveryThreadTest, NetworkAccessRecordsAreLeftOut) {
  AddDevice(*m_world, {RfcommService(0x1116, 3, "Network"), RfcommService(0x1108, 2, "Headset"),
                       RfcommService(0x1117, 4, "Group")});
  TestDatabase db;
  ASSERT_TRUE(MsServiceDiscoveryWithAbort(kDevice, db.Db(), RecordStatus));
  ASSERT_EQ(db.RecordCount(), 1);
  EXPECT_EQ(Text(SDP_FindAttributeInRec(db.FirstRecord(), SDP_ATTR_SERVICE_NAME)), "Headset");
}

TEST_F(SdpDiscoveryThreadTest, AServiceNotFoundIsAskedOnceMoreAfterAPause) {
  zel::clock::ScopedManualClock clock(zel::clock::AutoAdvance::Yes);
  m_world->SetFault(zel::winsock::kFaultLookupBeginError, std::int64_t{WSASERVICE_NOT_FOUND});
  ScopedSdpLog log(1);
  TestDatabase db;
  const ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(MsServiceDiscoveryWithAbort(kDevice, db.Db(), RecordStatus));
  EXPECT_EQ(GetTickCount64() - start, 500u);
  EXPECT_EQ(zel::winsock::LookupCalls().size(), 2u);
  EXPECT_THAT(g_statuses, ElementsAre(SDP_STATUS_NO_RECORD));
  EXPECT_THAT(log.Lines(), ElementsAre("MsServiceDiscovery: WSALookupServiceBegin failed. WSASERVICE_NOT_FOUND",
                                       "MsServiceDiscovery: WSALookupServiceBegin failed. WSASERVICE_NOT_FOUND"));
}

TEST_F(SdpDiscoveryThreadTest, AnAbortDuringThePauseEndsWithoutACallback) {
  zel::clock::ScopedManualClock clock;
  m_world->SetFault(zel::winsock::kFaultLookupBeginError, std::int64_t{WSASERVICE_NOT_FOUND});
  ScopedSdpLog log(4);
  TestDatabase db;
  BOOL result = TRUE;
  std::thread search([&] { result = MsServiceDiscoveryWithAbort(kDevice, db.Db(), RecordStatus); });
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  MsServiceDiscoveryAbort();
  clock.Advance(500);
  search.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(g_statuses.empty());
  EXPECT_EQ(zel::winsock::LookupCalls().size(), 1u);
  EXPECT_THAT(log.Lines(), Contains("MsServiceDiscovery: aborted to repeat"));
  EXPECT_THAT(log.Lines(), Contains("MsServiceDiscovery: aborted to call callback"));
}

TEST_F(SdpDiscoveryThreadTest, ItsParserKeepsLongIntegersAsNumbers) {
  AddDevice(*m_world, {ServiceWithRecord(0x1101, {{0x0004, "35 03 19 01 00"},
                                                  {0x0301, "0b 01 02 03 04 05 06 07 08"},
                                                  {0x0302, "0c 01 02 03 04 05 06 07 08 11 12 13 14 15 16 17 18"},
                                                  {0x0303, "0d 03 aa bb cc"},
                                                  {0x0304, "25 05 68 65 6c 6c 6f"}})});
  ScopedSdpLog log(2);
  TestDatabase db;
  ASSERT_TRUE(MsServiceDiscoveryWithAbort(kDevice, db.Db(), RecordStatus));
  const tSDP_DISC_REC* r = db.FirstRecord();
  ULONGLONG number = 0;
  std::memcpy(&number, sdp_attr_value_bytes(SDP_FindAttributeInRec(r, 0x0301)), 8);
  EXPECT_EQ(number, 0x0102030405060708ull);
  ULONGLONG halves[2] = {};
  std::memcpy(halves, sdp_attr_value_bytes(SDP_FindAttributeInRec(r, 0x0302)), 16);
  EXPECT_EQ(halves[0], 0x1112131415161718ull);
  EXPECT_EQ(halves[1], 0x0102030405060708ull);
  EXPECT_EQ(SDP_FindAttributeInRec(r, 0x0303), nullptr);
  EXPECT_THAT(log.Lines(), Contains("SDP - bad len in integer attr: 3"));
  // Values up to 16 bytes take the attribute's own 28 bytes.
  const auto* text = SDP_FindAttributeInRec(r, 0x0304);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(db.Db()->p_free_mem) - reinterpret_cast<const BYTE*>(text), 28);
}

class SdpWindowsStackSearchTest : public SdpDriverTest {
 protected:
  void SetUp() override {
    SdpDriverTest::SetUp();
    UseWindowsStack();
  }
};

TEST_F(SdpWindowsStackSearchTest, SearchesRunTheThreadedDiscoveryAndFreeTheirSlots) {
  AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset"), RfcommService(0x1116, 3, "Network")});
  for (int i = 0; i < 2 * SDP_SEARCH_SLOTS; ++i) {
    TestDatabase db;
    ASSERT_EQ(SearchAll(db), SDP_STATUS_OK) << i;
    EXPECT_EQ(db.RecordCount(), 1);
  }
  EXPECT_TRUE(Inputs(IOCTL_SDP_START_SEARCH).empty());
}

TEST_F(SdpWindowsStackSearchTest, AFifthConcurrentSearchIsRefused) {
  zel::clock::ScopedManualClock clock;
  m_world->SetFault(zel::winsock::kFaultLookupDelayMs, std::int64_t{1000});
  AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset")});
  std::vector<TestDatabase> dbs(SDP_SEARCH_SLOTS + 1);
  for (int i = 0; i < SDP_SEARCH_SLOTS; ++i) ASSERT_TRUE(SDP_ServiceSearchRequest(kDevice, dbs[i].Db(), Completions::Record));
  EXPECT_FALSE(SDP_ServiceSearchRequest(kDevice, dbs[SDP_SEARCH_SLOTS].Db(), Completions::Record));
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(SDP_SEARCH_SLOTS));
  clock.Advance(1000);
  EXPECT_THAT(Completions::Instance().WaitFor(SDP_SEARCH_SLOTS), ElementsAre(0, 0, 0, 0));
}

}  // namespace
