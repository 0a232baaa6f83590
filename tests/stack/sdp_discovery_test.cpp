// Discovery over Winsock: a device's records, returned as raw attribute lists, parse into the
// database; the statuses for every way the lookup can end; lying records are dropped; and the
// cache refresh.
#include "stack/sdp_discovery.h"

#include <gmock/gmock.h>

#include "platform/winsock/winsock_error.h"
#include "platform/winsock/winsock_faults.h"
#include "tests/stack/sdp_test_world.h"

namespace {
using namespace sdp_test;
using zel::winsock::kFaultLookupBeginError;
using zel::winsock::kFaultLookupBeginErrorTimes;
using zel::winsock::kFaultLookupNextError;
using zel::winsock::kFaultLookupNextErrorAfter;

constexpr GUID kL2capClass = {0x00000100, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

// Global because the callback is a plain function that gets only the status and has no way to
// reach the fixture. It outlives a test, so old entries stay until they are cleared.
std::vector<UINT16> g_statuses;
void RecordStatus(UINT16 status) { g_statuses.push_back(status); }

class SdpDiscoveryTest : public SdpTest {
 protected:
  void SetUp() override {
    SdpTest::SetUp();
    g_statuses.clear();
    AddRadio(*m_world);
  }

  void AddHeadset() {
    // The order matters: tests expect the records in this order, and the refresh test keeps only
    // the first. The third record is written by hand, has no name, and gives L2CAP the parameter
    // 0x0019.
    AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset"), RfcommService(0x111E, 1, "Handsfree"),
                         ServiceWithRecord(0x110B, {{0x0001, "35 03 19 11 0b"},
                                                    {0x0004, "35 08 35 06 19 01 00 09 00 19"}})});
  }

  std::vector<UINT16> ServiceClasses() {
    std::vector<UINT16> classes;
    for (tSDP_DISC_REC* r = m_db.FirstRecord(); r != nullptr; r = r->p_next_rec) {
      const tSDP_DISC_ATTR* list = SDP_FindAttributeInRec(r, SDP_ATTR_SERVICE_CLASS_LIST);
      // Takes only the first class of a record, or 0 if it has no class list. An empty list makes
      // at() throw, which fails the test instead of reading past the vector.
      classes.push_back(list ? Children(list).at(0)->attr_value.u16 : 0);
    }
    return classes;
  }

  TestDatabase m_db;
};

TEST_F(SdpDiscoveryTest, ADevicesRecordsParseIntoTheDatabase) {
  AddHeadset();
  ASSERT_TRUE(MsServiceDiscovery(kDevice, m_db.Db(), RecordStatus, FALSE));
  EXPECT_THAT(g_statuses, ::testing::ElementsAre(SDP_STATUS_OK));
  EXPECT_THAT(ServiceClasses(), ::testing::ElementsAre(0x1108, 0x111E, 0x110B));
  const tSDP_DISC_REC* headset = m_db.FirstRecord();
  EXPECT_EQ(Bytes(headset->remote_bd_addr, headset->remote_bd_addr + 6), Bytes(kDevice, kDevice + 6));
  EXPECT_EQ(Text(SDP_FindAttributeInRec(headset, SDP_ATTR_SERVICE_NAME)), "Headset");
  tSDP_PROTOCOL_ELEM elem{};
  ASSERT_TRUE(SDP_FindProtocolInList(SDP_FindAttributeInRec(headset, SDP_ATTR_PROTOCOL_LIST), SDP_PROTOCOL_RFCOMM, &elem));
  EXPECT_EQ(+elem.params[0], 2);
  EXPECT_EQ(zel::winsock::StartupCount(), 0);  // Winsock is started and cleaned up around the call
}

TEST_F(SdpDiscoveryTest, AsksForTheL2capClassWithTheCacheFlagsOfTheCall) {
  AddHeadset();
  ASSERT_TRUE(MsServiceDiscovery(kDevice, m_db.Db(), nullptr, FALSE));
  ASSERT_TRUE(MsServiceDiscovery(kDevice, m_db.Db(), nullptr, TRUE));
  const std::vector<zel::winsock::LookupCall> calls = zel::winsock::LookupCalls();
  ASSERT_EQ(calls.size(), 2u);
  // FALSE adds 0x1000 to the flags and TRUE leaves it out. The refresh test below shows the
  // effect: a call with 0x1200 replaces the cached services.
  EXPECT_EQ(calls[0].controlFlags, 0x1200u);
  EXPECT_EQ(calls[1].controlFlags, 0x0200u);
  for (const auto& call : calls) {
    EXPECT_FALSE(call.devices);
    EXPECT_EQ(call.context, u"(02:5A:11:C0:10:01)");
    EXPECT_TRUE(call.serviceClass == kL2capClass);
  }
  EXPECT_EQ(m_db.RecordCount(), 6);  // the database only grows
}

TEST_F(SdpDiscoveryTest, EveryEndOfTheLookupHasItsStatus) {
  struct Case {
    const char* what;
    void (*arrange)(sim::World&);
    BOOL result;
    UINT16 status;
    int records;
  };
  const Case cases[] = {
      {"records found", [](sim::World&) {}, TRUE, SDP_STATUS_OK, 3},
      {"service not found counts as no record",
       [](sim::World& w) { w.SetFault(kFaultLookupBeginError, std::int64_t{WSASERVICE_NOT_FOUND}); }, TRUE,
       SDP_STATUS_NO_RECORD, 0},
      {"the lookup cannot begin",
       [](sim::World& w) { w.SetFault(kFaultLookupBeginError, std::int64_t{WSAETIMEDOUT}); }, FALSE,
       SDP_STATUS_FAILED, 0},
      {"the results end early with no more",
       [](sim::World& w) { w.SetFault(kFaultLookupNextError, std::int64_t{WSA_E_NO_MORE}); }, TRUE,
       SDP_STATUS_NO_RECORD, 0},
      {"a result fails after the first",
       [](sim::World& w) {
         // The first result gets through and its record stays, yet the call as a whole reports
         // failure, so a FALSE result does not mean an empty database.
         w.SetFault(kFaultLookupNextError, std::int64_t{WSAETIMEDOUT});
         w.SetFault(kFaultLookupNextErrorAfter, std::int64_t{1});
       },
       FALSE, SDP_STATUS_FAILED, 1},
      {"no radio", [](sim::World& w) { w.SetRadio(std::nullopt); }, TRUE, SDP_STATUS_NO_RECORD, 0},
  };
  for (const Case& c : cases) {
    // Each case needs its own world, because a leftover begin error would fail the next one. Radio
    // and device go in before arrange runs, since the last case takes the radio away again.
    sim::ResetWorld();
    zel::winsock::ResetForTest();
    AddRadio(*m_world);
    AddHeadset();
    c.arrange(*m_world);
    g_statuses.clear();
    TestDatabase db;
    EXPECT_EQ(MsServiceDiscovery(kDevice, db.Db(), RecordStatus, FALSE), c.result) << c.what;
    EXPECT_THAT(g_statuses, ::testing::ElementsAre(c.status)) << c.what;
    EXPECT_EQ(db.RecordCount(), c.records) << c.what;
  }
}

TEST_F(SdpDiscoveryTest, AnUnknownDeviceHasNoRecords) {
  ASSERT_TRUE(MsServiceDiscovery(kDevice, m_db.Db(), RecordStatus, FALSE));
  EXPECT_THAT(g_statuses, ::testing::ElementsAre(SDP_STATUS_NO_RECORD));
  EXPECT_EQ(m_db.RecordCount(), 0);
}

TEST_F(SdpDiscoveryTest, RecordsWhoseLengthsLieAreNotCounted) {
  // Each lying record carries L2CAP so the search returns it; its next attribute then lies.
  AddDevice(*m_world, {
                          ServiceWithRecord(0x1101, {{0x0004, "35 03 19 01 00"}, {0x0100, "25 40 41 42"}}),
                          ServiceWithRecord(0x1102, {{0x0004, "35 03 19 01 00"}, {0x0005, "35 09 35 03 19 01"}}),
                          ServiceWithRecord(0x1103, {{0x0004, "35 03 19 01 00"}, {0x0006, "36 00"}}),
                      });
  // Each lie claims more than is there: 64 bytes of text with 2 present, 9 bytes of sequence with
  // 4, and a two-byte length field with one byte. A record counts only if it parses to its end, so
  // three partly stored records still give the status for none.
  ASSERT_TRUE(MsServiceDiscovery(kDevice, m_db.Db(), RecordStatus, FALSE));
  EXPECT_THAT(g_statuses, ::testing::ElementsAre(SDP_STATUS_NO_RECORD));
  // Their parts before the lie stay in the database.
  EXPECT_EQ(m_db.RecordCount(), 3);
  for (tSDP_DISC_REC* r = m_db.FirstRecord(); r != nullptr; r = r->p_next_rec) {
    EXPECT_EQ(TopLevel(r).size(), 1u);
  }

  // A good record after the three lying ones must still be found, so a rejected record does not
  // end the search. A new database is used because m_db still holds the partial records.
  m_world->UpdateDevice(kDeviceAddress, [](sim::RemoteDevice& d) { d.services.push_back(RfcommService(0x1108, 2, "Headset")); });
  g_statuses.clear();
  TestDatabase db;
  ASSERT_TRUE(MsServiceDiscovery(kDevice, db.Db(), RecordStatus, FALSE));
  EXPECT_THAT(g_statuses, ::testing::ElementsAre(SDP_STATUS_OK));
  EXPECT_NE(SDP_FindService16InDb(db.Db(), 0x1108, nullptr), nullptr);
}

TEST_F(SdpDiscoveryTest, AFullDatabaseKeepsTheRecordsThatFitted) {
  AddHeadset();
  // Of the 300 bytes after the header 18 are left over, too few even for the 26 bytes that a
  // record without attributes takes. One whole record is enough for the OK status.
  TestDatabase small(668 + 300);  // the headset record takes 282 bytes
  ASSERT_TRUE(MsServiceDiscovery(kDevice, small.Db(), RecordStatus, FALSE));
  EXPECT_THAT(g_statuses, ::testing::ElementsAre(SDP_STATUS_OK));
  EXPECT_NE(SDP_FindService16InDb(small.Db(), 0x1108, nullptr), nullptr);
  EXPECT_EQ(SDP_FindService16InDb(small.Db(), 0x110B, nullptr), nullptr);
}

TEST_F(SdpDiscoveryTest, UnusableArgumentsFail) {
  EXPECT_FALSE(MsServiceDiscovery(kDevice, nullptr, RecordStatus, FALSE));
  EXPECT_FALSE(MsServiceDiscovery(nullptr, m_db.Db(), RecordStatus, FALSE));
  // The callback hears of the failure even though no lookup was started.
  EXPECT_THAT(g_statuses, ::testing::ElementsAre(SDP_STATUS_FAILED, SDP_STATUS_FAILED));
  EXPECT_TRUE(zel::winsock::LookupCalls().empty());
}

TEST_F(SdpDiscoveryTest, PerformSdpRefreshesTheCache) {
  AddHeadset();
  ASSERT_TRUE(MsServiceDiscovery(kDevice, m_db.Db(), nullptr, TRUE));
  // The device now has one service while the cached answer still has three; without this change a
  // stale and a fresh answer would look the same.
  m_world->UpdateDevice(kDeviceAddress, [](sim::RemoteDevice& d) { d.services.resize(1); });
  TestDatabase stale;
  ASSERT_TRUE(MsServiceDiscovery(kDevice, stale.Db(), nullptr, TRUE));
  EXPECT_EQ(stale.RecordCount(), 3);

  ASSERT_TRUE(MsPerformSDP(kDevice));
  TestDatabase fresh;
  ASSERT_TRUE(MsServiceDiscovery(kDevice, fresh.Db(), nullptr, TRUE));
  EXPECT_EQ(fresh.RecordCount(), 1);
  EXPECT_EQ(zel::winsock::LookupCalls().at(2).controlFlags, 0x1200u);
  EXPECT_EQ(zel::winsock::StartupCount(), 0);
}

TEST_F(SdpDiscoveryTest, PerformSdpTriesOnceMoreWhenTheServiceIsNotFound) {
  AddHeadset();
  struct Case {
    const char* what;
    std::int64_t beginError;
    std::int64_t times;  // 0: every call
    BOOL result;
    size_t calls;
  };
  // Not found is tried once more and then accepted, which gives two calls; the timeout is not
  // retried.
  const Case cases[] = {
      {"found at once", 0, 0, TRUE, 1},
      {"found on the second try", WSASERVICE_NOT_FOUND, 1, TRUE, 2},
      {"not found twice counts as done", WSASERVICE_NOT_FOUND, 0, TRUE, 2},
      {"another error fails at once", WSAETIMEDOUT, 0, FALSE, 1},
  };
  for (const Case& c : cases) {
    // Clears the logged calls so that each count starts at zero. The world is kept for its device,
    // so both faults have to be removed by hand or an earlier case's error would stay set.
    zel::winsock::ResetForTest();
    m_world->ClearFault(kFaultLookupBeginError);
    m_world->ClearFault(kFaultLookupBeginErrorTimes);
    if (c.beginError != 0) m_world->SetFault(kFaultLookupBeginError, c.beginError);
    if (c.times != 0) m_world->SetFault(kFaultLookupBeginErrorTimes, c.times);
    EXPECT_EQ(MsPerformSDP(kDevice), c.result) << c.what;
    EXPECT_EQ(zel::winsock::LookupCalls().size(), c.calls) << c.what;
  }
}

TEST_F(SdpDiscoveryTest, PerformSdpFailsWhenAResultFails) {
  AddHeadset();
  // With no number of results to let through, the very first one fails.
  m_world->SetFault(kFaultLookupNextError, std::int64_t{WSAETIMEDOUT});
  EXPECT_FALSE(MsPerformSDP(kDevice));
  EXPECT_FALSE(MsPerformSDP(nullptr));
}

}  // namespace
