// Searches through the stack driver: the records read back attribute by attribute equal what
// the Winsock discovery parses from the same device; the start request's two forms; every way a
// search ends calls back once and gives its slot and the driver's index back.
#include <gmock/gmock.h>

#include <sstream>
#include <thread>

#include "platform/bluetooth/stack_driver_sdp.h"
#include "sim/sdp_element.h"
#include "stack/sdp_discovery.h"
#include "stack/sdp_driver_read.h"
#include "tests/stack/sdp_driver_test_support.h"

namespace {
using namespace sdp_test;
using ::testing::ElementsAre;
using zel::bluetooth::FinishHeldStackDriverSdpSearches;
using zel::bluetooth::StackDriverSdpSearches;

// The record tree as text: per attribute its id, length-and-type and value bytes, children
// indented; so two databases compare by what they hold, not where.
void Describe(const tSDP_DISC_ATTR* a, int depth, std::ostringstream& out) {
  for (; a != nullptr; a = a->p_next_attr) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << std::hex << a->attr_id << " " << a->attr_len_type;
    const UINT8 type = Type(a);
    if (type == SDP_TYPE_SEQUENCE || type == SDP_TYPE_ALTERNATIVE) {
      out << "\n";
      Describe(a->attr_value.p_sub_attr, depth + 1, out);
      continue;
    }
    for (BYTE b : ValueBytes(a)) out << " " << static_cast<int>(b);
    out << "\n";
  }
}

std::string Tree(TestDatabase& db) {
  std::ostringstream out;
  for (const tSDP_DISC_REC* r = db.FirstRecord(); r != nullptr; r = r->p_next_rec) {
    out << "record\n";
    Describe(r->p_first_attr, 1, out);
  }
  return out.str();
}

// Every kind of value a device sends: numbers of each width, UUIDs in every form, text, URL,
// boolean, nested sequences and an alternative.
std::vector<sim::Service> RichDevice() {
  return {
      RfcommService(0x1105, 9, "Object Push"),
      ServiceWithRecord(0x1108, {{0x0000, "0a 00 01 00 02"},
                                 {0x0001, "35 11 19 11 08 1a 00 00 12 03 1c 00 00 11 08 00 00 10 00 80 00 00 80 5f 9b 34 fb"},
                                 {0x0004, "35 08 35 06 19 01 00 09 00 19"},
                                 {0x0009, "35 08 35 06 19 11 08 09 01 02"},
                                 {0x0005, "35 03 19 10 02"},
                                 {0x0100, "25 07 48 65 61 64 73 65 74"},
                                 {0x0104, "45 0b 68 74 74 70 3a 2f 2f 61 2e 62 63"},
                                 {0x0302, "28 01"},
                                 {0x0303, "08 07"},
                                 {0x0304, "11 ff fe"},
                                 {0x0305, "0b 01 02 03 04 05 06 07 08"},
                                 {0x0306, "3d 07 09 00 01 35 02 08 05"},
                                 {0x0307, "1c 12 34 56 78 00 00 10 00 80 00 00 80 5f 9b 34 fb"}}),
  };
}

class SdpDriverSearchTest : public SdpDriverTest {};

TEST_F(SdpDriverSearchTest, TheDriverSearchGivesTheTreeOfTheWinsockDiscovery) {
  AddDevice(*m_world, RichDevice());
  TestDatabase through_driver;
  ASSERT_EQ(SearchAll(through_driver), SDP_STATUS_OK);
  TestDatabase through_winsock;
  ASSERT_TRUE(MsServiceDiscovery(kDevice, through_winsock.Db(), nullptr, FALSE));
  EXPECT_EQ(through_driver.RecordCount(), 2);
  EXPECT_EQ(Tree(through_driver), Tree(through_winsock));
  const tSDP_DISC_REC* push = through_driver.FirstRecord();
  EXPECT_EQ(Text(SDP_FindAttributeInRec(push, SDP_ATTR_SERVICE_NAME)), "Object Push");
  EXPECT_EQ(Bytes(push->remote_bd_addr, push->remote_bd_addr + 6), Bytes(kDevice, kDevice + 6));
}

TEST_F(SdpDriverSearchTest, FiltersAskTheDriverForMatchingRecordsAndTheirAttributesOnly) {
  AddDevice(*m_world, RichDevice());
  tBT_UUID headset{};
  headset.len = LEN_UUID_16;
  headset.uu.uuid16 = 0x1108;
  const UINT16 ids[] = {SDP_ATTR_RECORD_HANDLE, SDP_ATTR_SERVICE_NAME};
  TestDatabase db;
  ASSERT_TRUE(SDP_InitDiscoveryDb(db.Db(), 16384, 1, &headset, 2, ids));
  ASSERT_EQ(SearchAll(db), SDP_STATUS_OK);
  ASSERT_EQ(db.RecordCount(), 1);
  const auto attrs = TopLevel(db.FirstRecord());
  ASSERT_EQ(attrs.size(), 2u);
  const UINT32 handle = attrs[0]->attr_value.u32;  // a copy: the field is packed
  EXPECT_EQ(handle, 0x00010002u);
  EXPECT_EQ(Text(attrs[1]), "Headset");
  const auto starts = Inputs(IOCTL_SDP_START_SEARCH);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].size(), 15u + 18 + 2 * 2);
  EXPECT_EQ(starts[0][14], 1);  // the attribute search's mode
}

// The start request's form by driver version: older drivers answer 122 to the variable form
// and get the fixed 335-byte one.
struct StartFormCase {
  std::uint32_t version;
  std::int64_t startError;  // scripted for every start request; 0: none
  std::vector<size_t> sizes;
  bool started;
};

class StartFormTest : public SdpDriverSearchTest, public ::testing::WithParamInterface<StartFormCase> {};

TEST_P(StartFormTest, TheFixedFormFollowsA122OnlyFromOlderDrivers) {
  const StartFormCase& c = GetParam();
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  SetDriverVersion(c.version);
  btm_if_shutdown();  // opened again, the client reads the version now in force
  ASSERT_TRUE(btm_if_register(false));
  if (c.startError != 0) m_world->SetFault("kernel.startSearch.error", c.startError);
  TestDatabase db;
  if (c.started) {
    EXPECT_EQ(SearchAll(db), SDP_STATUS_OK);
    EXPECT_EQ(db.RecordCount(), 1);
  } else {
    EXPECT_FALSE(SDP_ServiceSearchRequest(kDevice, db.Db(), Completions::Record));
  }
  std::vector<size_t> sizes;
  for (const auto& in : Inputs(IOCTL_SDP_START_SEARCH)) sizes.push_back(in.size());
  EXPECT_EQ(sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Versions, StartFormTest,
                         ::testing::Values(StartFormCase{0x10314, 0, {15, 335}, true},
                                           StartFormCase{0x10315, 0, {15}, true},
                                           StartFormCase{0x10315, 122, {15}, false},
                                           StartFormCase{0x10314, 31, {15}, false}));

TEST_F(SdpDriverSearchTest, AnAbortMarkEndsTheSearchWithFailedAndReleasesTheIndex) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault(zel::bluetooth::kSdpSearchHoldFault, true);
  TestDatabase db;
  ASSERT_TRUE(SDP_ServiceSearchRequest(kDevice, db.Db(), Completions::Record));
  db.Db()->num_uuid_filters = 0xFFFF;
  FinishHeldStackDriverSdpSearches();
  EXPECT_THAT(Completions::Instance().WaitFor(1), ElementsAre(SDP_STATUS_FAILED));
  ASSERT_TRUE(sdp_wait_search_threads(10'000));
  EXPECT_EQ(db.RecordCount(), 0);
  EXPECT_TRUE(StackDriverSdpSearches().empty());
}

TEST_F(SdpDriverSearchTest, AFailedWaitCallsBackFailedAndFreesSlotAndIndex) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault("kernel.waitSearch.error", std::int64_t{31});
  std::vector<TestDatabase> dbs(SDP_SEARCH_SLOTS);
  for (TestDatabase& db : dbs) EXPECT_EQ(SearchAll(db), SDP_STATUS_FAILED);
  EXPECT_EQ(Inputs(IOCTL_SDP_RELEASE_SEARCH).size(), SDP_SEARCH_SLOTS);
  EXPECT_TRUE(StackDriverSdpSearches().empty());
  m_world->ClearFault("kernel.waitSearch.error");
  TestDatabase after;
  EXPECT_EQ(SearchAll(after), SDP_STATUS_OK);  // every slot came back
}

TEST_F(SdpDriverSearchTest, AReadThreadWithoutADriverHandleCallsBackFailedAndGivesTheIndexBack) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault(zel::bluetooth::kKernelOpenErrorFault, std::int64_t{5});
  TestDatabase db;
  EXPECT_EQ(SearchAll(db), SDP_STATUS_FAILED);
  EXPECT_TRUE(StackDriverSdpSearches().empty());
  EXPECT_EQ(Inputs(IOCTL_SDP_WAIT_FOR_SEARCH).size(), 0u);
}

TEST_F(SdpDriverSearchTest, WaitsThatRunOutAreRepeated) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault(zel::bluetooth::kSdpWaitNotFinishedFault, std::int64_t{3});
  TestDatabase db;
  EXPECT_EQ(SearchAll(db), SDP_STATUS_OK);
  EXPECT_EQ(Inputs(IOCTL_SDP_WAIT_FOR_SEARCH).size(), 4u);
  EXPECT_EQ(db.RecordCount(), 1);
}

TEST_F(SdpDriverSearchTest, FinalStatusesReachTheCallback) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push"), RfcommService(0x1106, 4, "FTP")});
  TestDatabase partial;
  m_world->SetFault(zel::bluetooth::kSdpWaitStatusFault, std::int64_t{0xFFF4});
  EXPECT_EQ(SearchAll(partial), 0xFFF4);
  EXPECT_EQ(partial.RecordCount(), 2);  // read as for a complete search
  m_world->ClearFault(zel::bluetooth::kSdpWaitStatusFault);

  tBT_UUID absent{};
  absent.len = LEN_UUID_16;
  absent.uu.uuid16 = 0x1124;
  TestDatabase none;
  ASSERT_TRUE(SDP_InitDiscoveryDb(none.Db(), 16384, 1, &absent, 0, nullptr));
  EXPECT_EQ(SearchAll(none), SDP_STATUS_NO_RECORD);

  TestDatabase gone;
  ASSERT_TRUE(m_world->RemoveDevice(kDeviceAddress));
  EXPECT_EQ(SearchAll(gone), SDP_STATUS_FAILED);
}

TEST_F(SdpDriverSearchTest, AFifthSearchIsRefusedWhileFourRun) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault(zel::bluetooth::kSdpSearchHoldFault, true);
  std::vector<TestDatabase> dbs(SDP_SEARCH_SLOTS + 1);
  for (int i = 0; i < SDP_SEARCH_SLOTS; ++i) ASSERT_TRUE(SDP_ServiceSearchRequest(kDevice, dbs[i].Db(), Completions::Record));
  EXPECT_FALSE(SDP_ServiceSearchRequest(kDevice, dbs[SDP_SEARCH_SLOTS].Db(), Completions::Record));
  FinishHeldStackDriverSdpSearches();
  EXPECT_THAT(Completions::Instance().WaitFor(SDP_SEARCH_SLOTS), ElementsAre(0, 0, 0, 0));
  ASSERT_TRUE(sdp_wait_search_threads(10'000));
  for (int i = 0; i < SDP_SEARCH_SLOTS; ++i) EXPECT_EQ(dbs[i].RecordCount(), 1);
}

TEST_F(SdpDriverSearchTest, ShutdownWithASearchPendingEndsItAsFailed) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault(zel::bluetooth::kSdpSearchHoldFault, true);
  TestDatabase db;
  ASSERT_TRUE(SDP_ServiceSearchRequest(kDevice, db.Db(), Completions::Record));
  btm_if_shutdown();
  FinishHeldStackDriverSdpSearches();
  EXPECT_THAT(Completions::Instance().WaitFor(1), ElementsAre(SDP_STATUS_FAILED));
  EXPECT_EQ(db.RecordCount(), 0);
  EXPECT_TRUE(sdp_wait_search_threads(10'000));
  EXPECT_TRUE(StackDriverSdpSearches().empty());
}

TEST_F(SdpDriverSearchTest, TheDriverGoingAwayMidSearchEndsItAsFailed) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  m_world->SetFault(zel::bluetooth::kSdpSearchHoldFault, true);
  TestDatabase db;
  ASSERT_TRUE(SDP_ServiceSearchRequest(kDevice, db.Db(), Completions::Record));
  ASSERT_TRUE(m_world->RemoveDevice(kDeviceAddress));
  while (StackDriverSdpSearches().empty() || StackDriverSdpSearches()[0].pendingWaits == 0) std::this_thread::yield();
  zel::bluetooth::ResetStackDriverSdp();  // the pending wait ends with ERROR_OPERATION_ABORTED
  EXPECT_THAT(Completions::Instance().WaitFor(1), ElementsAre(SDP_STATUS_FAILED));
  EXPECT_TRUE(sdp_wait_search_threads(10'000));
  EXPECT_EQ(db.RecordCount(), 0);
}

TEST_F(SdpDriverSearchTest, TooManyFiltersAreRefusedBeforeTheDriverIsAsked) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push")});
  TestDatabase db;
  db.Db()->num_attr_filters = 33;
  ScopedSdpLog log(2);
  EXPECT_FALSE(SDP_ServiceSearchRequest(kDevice, db.Db(), Completions::Record));
  EXPECT_THAT(log.Lines(), ::testing::Contains("SDP_IF - too big num_attr_filters  or num_uuid_filters"));
  EXPECT_TRUE(Inputs(IOCTL_SDP_START_SEARCH).empty());
}

// Two records of one service (the same record handle): a small one replaces the older in
// place; one larger than the older (and than 480 bytes) takes its place in the list.
TEST_F(SdpDriverSearchTest, DuplicatesOfARecordAreKeptOnce) {
  sim::Service first = RfcommService(0x1105, 9, "Object Push");
  first.sdpAttributes[0x0000] = HexBytes("0a 00 01 00 07");
  sim::Service again = first;
  again.sdpAttributes[0x0100] = HexBytes("25 05 41 67 61 69 6e");
  sim::Service other = RfcommService(0x1106, 4, "FTP");
  AddDevice(*m_world, {first, again, other});
  TestDatabase small;
  ASSERT_EQ(SearchAll(small), SDP_STATUS_OK);
  ASSERT_EQ(small.RecordCount(), 2);
  EXPECT_EQ(Text(SDP_FindAttributeInRec(small.FirstRecord(), SDP_ATTR_SERVICE_NAME)), "Again");

  ASSERT_TRUE(m_world->UpdateDevice(kDeviceAddress, [](sim::RemoteDevice& d) {
    sim::SdpBytes& name = d.services[1].sdpAttributes[0x0100];
    name = HexBytes("26 02 58");
    name.insert(name.end(), 600, 'x');
  }));
  TestDatabase large;
  ASSERT_EQ(SearchAll(large), SDP_STATUS_OK);
  ASSERT_EQ(large.RecordCount(), 2);
  EXPECT_EQ(Length(SDP_FindAttributeInRec(large.FirstRecord(), SDP_ATTR_SERVICE_NAME)), 600);
  EXPECT_EQ(Text(SDP_FindAttributeInRec(large.FirstRecord()->p_next_rec, SDP_ATTR_SERVICE_NAME)), "FTP");
}

TEST_F(SdpDriverSearchTest, ADatabaseTooSmallFailsTheReadAndEmptiesTheRecordList) {
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push"), RfcommService(0x1106, 4, "FTP")});
  TestDatabase db(SDP_DB_HEADER_BYTES + 700);  // room for one record of 512 bytes
  EXPECT_EQ(SearchAll(db), SDP_STATUS_FAILED);
  EXPECT_EQ(db.RecordCount(), 0);
}

TEST_F(SdpDriverSearchTest, RecordsWithAnAttributeAreFoundInTurn) {
  sim::Service unnamed = RfcommService(0x1106, 4, "FTP");
  unnamed.sdpAttributes.erase(0x0100);
  AddDevice(*m_world, {RfcommService(0x1105, 9, "Object Push"), unnamed, RfcommService(0x1108, 2, "Headset")});
  TestDatabase db;
  ASSERT_EQ(SearchAll(db), SDP_STATUS_OK);
  const tSDP_DISC_REC* first = SDP_FindRecordWithAttribute(db.Db(), SDP_ATTR_SERVICE_NAME, nullptr);
  ASSERT_NE(first, nullptr);
  const tSDP_DISC_REC* second = SDP_FindRecordWithAttribute(db.Db(), SDP_ATTR_SERVICE_NAME, first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Text(SDP_FindAttributeInRec(second, SDP_ATTR_SERVICE_NAME)), "Headset");
  EXPECT_EQ(SDP_FindRecordWithAttribute(db.Db(), SDP_ATTR_SERVICE_NAME, second), nullptr);
}

}  // namespace
