// COrvAPI's GAP operations against the world: one shared state for every object of the
// process, service lists in record form, link states, statistics and connections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

#include "tests/package/sdk/sdk_test_world.h"

namespace zel::package::sdk::test {
namespace {
using ::testing::ElementsAre;

// The user data is the promise the test waits on. A std::promise takes one value and throws on a
// second, so each promise serves a single discovery result.
void SignalDiscovery(void* ud, OrvRc result) { static_cast<std::promise<OrvRc>*>(ud)->set_value(result); }

// `count` may be larger than the number of records written, because the SDK reports the full
// total. The loop therefore also stops at the end of the vector.
std::vector<std::string> Names(const std::vector<tBT_SERVICE_INFO>& records, DWORD count) {
  std::vector<std::string> names;
  for (DWORD i = 0; i < count && i < records.size(); ++i) names.emplace_back(records[i].szServiceName);
  return names;
}

TEST_F(SdkTest, ServiceFoundByOneObjectIsSeenByAnother) {
  auto finder = Connected();
  auto other = Connected();
  std::vector<tBT_SERVICE_INFO> records(ORV_MAX_SERVICE_RECORDS);
  // Starts at a value the call would not produce, so the zero below proves that the count was
  // written.
  DWORD count = 99;
  ASSERT_EQ(other->GapGetAvailableServices(m_stranger.data(), &count, ORV_MAX_SERVICE_RECORDS, records.data()),
            ORV_SUCCESS);
  EXPECT_EQ(count, 0u);  // not paired, not discovered yet

  std::promise<OrvRc> done;
  ASSERT_EQ(finder->SetOnDiscoveryEventCallback(SignalDiscovery, &done), ORV_SUCCESS);
  // The stranger offers Object Push (0x1105) and Headset (0x1108). Discovery asks for the first
  // class alone, so only that one is expected in the list afterwards.
  ASSERT_EQ(finder->GapStartServiceDiscovery(m_stranger.data(), ServiceGuid(0x1105), 1), ORV_SUCCESS);
  auto result = done.get_future();
  // The wait is bounded so that a lost event fails the test instead of hanging it.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(result.get(), ORV_SUCCESS);

  // `other` neither started the discovery nor registered a callback; it finds the service because
  // the result is kept outside the SDK object.
  ASSERT_EQ(other->GapGetAvailableServices(m_stranger.data(), &count, ORV_MAX_SERVICE_RECORDS, records.data()),
            ORV_SUCCESS);
  EXPECT_THAT(Names(records, count), ElementsAre("Object Push"));
  // `done` is declared after `finder` and destroyed before it, so the callback must not keep
  // pointing at it.
  EXPECT_EQ(finder->ClearDiscoveryEventCallback(), ORV_SUCCESS);
}

TEST_F(SdkTest, DiscoveryOfAnAbsentDeviceEndsWithNoLinkAndNeedsTheRadio) {
  auto api = Connected();
  std::promise<OrvRc> done;
  ASSERT_EQ(api->SetOnDiscoveryEventCallback(SignalDiscovery, &done), ORV_SUCCESS);
  // The request is accepted although nobody is at this address; the failure arrives through the
  // discovery event. With the radio off, the call itself is refused.
  ASSERT_EQ(api->GapStartDiscovery(m_nowhere.data(), 1), ORV_SUCCESS);
  auto result = done.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(result.get(), ORV_ERROR_NO_LINK);
  m_world->SetRadioPower(false);
  EXPECT_EQ(api->GapStartDiscovery(m_phone.data(), 1), ORV_ERROR_NO_RADIO);
}

TEST_F(SdkTest, ServiceListCountsEverythingAndWritesOnlyWhatFits) {
  auto api = Connected();
  // Four records while the call is told of three: the last one is a guard, filled with 0x5A to
  // show a write past the maximum.
  std::vector<tBT_SERVICE_INFO> records(4);
  std::memset(static_cast<void*>(&records[3]), 0x5A, sizeof records[3]);
  DWORD count = 0;
  ASSERT_EQ(api->GapGetAvailableServices(m_phone.data(), &count, 3, records.data()), ORV_SUCCESS);
  // The total of the phone's services, although only three records were written; a caller can tell
  // from it that the list was cut.
  EXPECT_EQ(count, 6u);
  EXPECT_THAT(Names(records, 3), ElementsAre("Voice Gateway", "Handsfree Gateway", "Audio Source"));
  EXPECT_EQ(records[3].szServiceName[0], 0x5A);  // beyond the maximum: untouched
  // The unary plus turns the field into a temporary value, so the macro does not bind a reference
  // to a member of the record.
  EXPECT_EQ(+records[2].wPsm, 0x0019);
  EXPECT_EQ(+records[0].bRfcommChannel, 2);
  EXPECT_EQ(std::memcmp(records[0].bdAddr, m_phone.data(), 6), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(records[0].abServiceData), "Mira's phone");
  EXPECT_EQ(+records[0].dwState, 0u);  // the plain list carries no state
  EXPECT_EQ(api->GapGetAvailableServices(m_nowhere.data(), &count, 3, records.data()), ORV_ERROR_DEVICE_UNKNOWN);
  // A failed call resets the count, here from 6 to 0.
  EXPECT_EQ(count, 0u);
}

TEST_F(SdkTest, ServiceListWithStateCarriesLinkStatesAndConnectionData) {
  auto api = Connected();
  // Sets the link state directly in the server, without a connect, so that the serial port is the
  // one linked service among the six.
  m_server->SetLinkState(kPhone, 0x1101, ORV_APP_STATE_CONNECTED, "COM5");
  std::vector<tBT_SERVICE_INFO> records(ORV_MAX_SERVICE_RECORDS);
  DWORD count = 0;
  ASSERT_EQ(api->GapGetAvailableServicesEx(m_phone.data(), &count, ORV_MAX_SERVICE_RECORDS, records.data(),
                                           ORV_SERVICES_WITH_STATE),
            ORV_SUCCESS);
  ASSERT_EQ(count, 6u);
  for (DWORD i = 0; i < count; ++i) {
    const GUID guid = records[i].guidServiceClass;
    const bool serial = guid.Data1 == 0x1101;
    EXPECT_EQ(+records[i].dwState, serial ? ORV_APP_STATE_CONNECTED : ORV_APP_STATE_DISCONNECTED) << i;
    EXPECT_STREQ(records[i].szConnectionData, serial ? "COM5" : "") << i;
  }
  const GUID ftp = records[3].guidServiceClass;
  EXPECT_EQ(ftp.Data1, 0x1106u);
  // Low byte of the block's length: 4 bytes for id and descriptor, 2 for the size of the
  // sequence's content and 8 for the nested UUID element make 14.
  EXPECT_EQ(records[3].abSdpAttributes[0], 14);  // one sequence holding one UUID
  // Confirms that the flags reached the server as the caller passed them.
  EXPECT_EQ(m_server->Calls(sim::StackOp::GapGetAvailableServicesEx).at(0).Number("flags"), ORV_SERVICES_WITH_STATE);
}

// One query and what it should give. In rows that expect an error, `state` is 77, the value the
// test puts in beforehand, because a failed call leaves the caller's variable alone.
struct StateCase {
  const char* name;
  sim::Address device;
  WORD uuid;
  const char* serviceName;
  OrvRc rc;
  DWORD state;
};
// GoogleTest finds this overload by argument lookup and shows the case's name instead of the bytes
// of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ApplicationStateTest : public SdkTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ApplicationStateTest, AnswersFromTheWorldAndTheLinks) {
  auto api = Connected();
  // Set for each case, though only queries for class 0x111E on the headset or on any device meet
  // it. The same link therefore serves the rows with a matching name, another name and no fixed
  // device.
  m_server->SetLinkState(kHeadset, 0x111E, ORV_APP_STATE_CONNECTED, "handsfree");
  // The any-device address is spelled out as six 0xFF bytes, the form a caller of the SDK passes,
  // rather than converted with ToBda.
  const Bda bda = GetParam().device == sim::kAnyDevice ? Bda{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF} : ToBda(GetParam().device);
  DWORD state = 77;
  char data[ORV_CONNECTION_DATA_LEN];
  std::memset(data, 'z', sizeof data);
  EXPECT_EQ(api->GapGetApplicationState(bda.data(), ServiceGuid(GetParam().uuid), GetParam().serviceName, &state, data),
            GetParam().rc);
  EXPECT_EQ(state, GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationStateTest,
    ::testing::Values(StateCase{"offered, no link", kPhone, 0x1112, "", ORV_SUCCESS, ORV_APP_STATE_DISCONNECTED},
                      StateCase{"no name given", kPhone, 0x1112, nullptr, ORV_SUCCESS, ORV_APP_STATE_DISCONNECTED},
                      StateCase{"linked", kHeadset, 0x111E, "Hands-Free unit", ORV_SUCCESS, ORV_APP_STATE_CONNECTED},
                      StateCase{"other name, same class", kHeadset, 0x111E, "Other", ORV_SUCCESS,
                                ORV_APP_STATE_CONNECTED},
                      StateCase{"not offered", kPhone, 0x1108, "", ORV_ERROR_SERVICE_NOT_FOUND, 77},
                      StateCase{"unknown device", kNowhere, 0x1112, "", ORV_ERROR_DEVICE_UNKNOWN, 77},
                      StateCase{"any device, one linked", sim::kAnyDevice, 0x111E, "", ORV_SUCCESS,
                                ORV_APP_STATE_CONNECTED},
                      StateCase{"any device, none linked", sim::kAnyDevice, 0x110A, "", ORV_SUCCESS,
                                ORV_APP_STATE_DISCONNECTED}));

TEST_F(SdkTest, ApplicationStateGivesTheConnectionData) {
  auto api = Connected();
  // Sixty characters are more than the buffer holds. The call has to cut them to
  // ORV_CONNECTION_DATA_LEN - 1 and add the terminator, without which reading `data` as a string
  // would run past its end.
  m_server->SetLinkState(kPhone, 0x1101, ORV_APP_STATE_CONNECTED, std::string(60, 'c'));
  DWORD state = 0;
  char data[ORV_CONNECTION_DATA_LEN];
  ASSERT_EQ(api->GapGetApplicationState(m_phone.data(), ServiceGuid(0x1101), "Serial Port", &state, data),
            ORV_SUCCESS);
  EXPECT_EQ(std::string(data), std::string(ORV_CONNECTION_DATA_LEN - 1, 'c'));
}

TEST_F(SdkTest, ConnectionStatsAndServiceStateFollowTheLink) {
  auto api = Connected();
  m_server->SetBatteryLevel(kPhone, 70);
  // Two records, with a maximum of one passed below: the second keeps its 0xEE fill, which reads
  // as 0xEEEE in a 16-bit field, and shows that nothing was written beyond the first.
  tBT_CONN_STATS stats[2];
  std::memset(stats, 0xEE, sizeof stats);
  ASSERT_EQ(api->GapGetConnectionStats(m_phone.data(), ServiceGuid(0x1112), "", stats, 1), ORV_SUCCESS);
  EXPECT_EQ(+stats[0].wConnected, 0);
  // The battery level is reported even without a link.
  EXPECT_EQ(+stats[0].wBatteryLevel, 70);
  EXPECT_EQ(+stats[0].adwReserved[3], 0u);
  EXPECT_EQ(+stats[1].wConnected, 0xEEEE);  // only the first record is written

  // The handle starts at 9 so that the 0 expected without a link proves it was written; once the
  // link is up it has to be nonzero.
  DWORD state = 0, handle = 9;
  ASSERT_EQ(api->GapGetServiceState(m_phone.data(), ServiceGuid(0x1112), "", &state, &handle), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_APP_STATE_DISCONNECTED);
  EXPECT_EQ(handle, 0u);

  ASSERT_EQ(api->HSP_ConnectGatewayUuid(m_phone.data(), "Voice Gateway", 0x1112), ORV_SUCCESS);
  ASSERT_EQ(api->GapGetConnectionStats(m_phone.data(), ServiceGuid(0x1112), "", stats, 1), ORV_SUCCESS);
  EXPECT_EQ(+stats[0].wConnected, 1);
  ASSERT_EQ(api->GapGetServiceState(m_phone.data(), ServiceGuid(0x1112), "", &state, &handle), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_APP_STATE_CONNECTED);
  EXPECT_NE(handle, 0u);
}

TEST_F(SdkTest, ActiveConnectionsListEveryLinkUp) {
  auto api = Connected();
  ASSERT_EQ(api->HSP_ConnectGatewayUuid(m_phone.data(), "Voice Gateway", 0x1112), ORV_SUCCESS);
  ASSERT_EQ(api->HAG_ConnectHeadsetUuid(m_headset.data(), "Headset", 0x1108), ORV_SUCCESS);
  // Room for one record while two links are up: the count still gives both, and the record written
  // is the phone's, which was connected first.
  std::vector<tBT_CONNECTION_INFO> connections(1);
  DWORD count = 0;
  ASSERT_EQ(api->GapGetActiveConnections(&count, 1, connections.data()), ORV_SUCCESS);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::memcmp(connections[0].bdAddr, m_phone.data(), 6), 0);
  EXPECT_STREQ(connections[0].szServiceName, "Voice Gateway");
  // A maximum of 0 with no buffer is a valid way to ask for the count alone.
  ASSERT_EQ(api->GapGetActiveConnections(&count, 0, nullptr), ORV_SUCCESS);
  EXPECT_EQ(count, 2u);
}

}  // namespace
}  // namespace zel::package::sdk::test
