// COrvAPI's connection: the results a caller sees (79 and the others), what needs the
// connection, and what is checked before anything reaches the server.
#include <gtest/gtest.h>

#include <functional>

#include "package/sdk/orv_conversions.h"
#include "tests/package/sdk/sdk_test_world.h"

namespace zel::package::sdk::test {
namespace {

// Does nothing, for tests that care only about the result of registering; it makes null user data
// acceptable.
void IgnoreReset(void*) {}

struct ConnectCase {
  const char* name;
  // Prepares the server before the object is created and connects; an empty lambda leaves the
  // server running normally.
  std::function<void(sim::StackServer&)> arrange;
  BOOL startServer;
  BOOL exclusive;
  OrvRc expected;
};
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class ConnectTest : public SdkTest, public ::testing::WithParamInterface<ConnectCase> {};

// The connection is judged from both sides: by the server's session and by a registration, which
// is refused without one.
TEST_P(ConnectTest, AnswersAndConnectsOnlyOnSuccess) {
  GetParam().arrange(*m_server);
  COrvAPI api;
  EXPECT_EQ(api.ConnectToServer(TRUE, 60, GetParam().startServer, GetParam().exclusive), GetParam().expected);
  const bool connected = GetParam().expected == ORV_SUCCESS;
  // The session is there even when connecting fails, because it exists from the object's creation;
  // only its connected flag differs.
  EXPECT_EQ(m_server->Sessions().at(0).connected, connected);
  EXPECT_EQ(api.SetOnConfigResetCallback(IgnoreReset, nullptr), connected ? ORV_SUCCESS : ORV_ERROR_NOT_CONNECTED);
  const auto calls = m_server->Calls(sim::StackOp::ConnectToServer);
  // Refused attempts are logged too, the unsupported options included, with the caller's reconnect
  // flag and timeout passed on unchanged.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Number("reconnect"), 1u);
  EXPECT_EQ(calls[0].Number("timeout"), 60u);
}

// A server that is down and a scripted 79 must give the same answer, while another failure code
// such as 0x81000006 is reported as a failed connection.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectTest,
    ::testing::Values(
        ConnectCase{"server running", [](sim::StackServer&) {}, FALSE, FALSE, ORV_SUCCESS},
        ConnectCase{"server down", [](sim::StackServer& s) { s.GoDown(); }, FALSE, FALSE, ORV_SERVER_NOT_RUNNING},
        ConnectCase{"scripted 79",
                    [](sim::StackServer& s) { s.ScriptResult(sim::StackOp::ConnectToServer, 79); }, FALSE, FALSE,
                    ORV_SERVER_NOT_RUNNING},
        ConnectCase{"scripted other failure",
                    [](sim::StackServer& s) { s.ScriptResult(sim::StackOp::ConnectToServer, 0x81000006); }, FALSE,
                    FALSE, ORV_ERROR_CONNECTION_FAILED},
        ConnectCase{"asks to start the server", [](sim::StackServer&) {}, TRUE, FALSE, ORV_ERROR_NOT_SUPPORTED},
        ConnectCase{"asks for an exclusive connection", [](sim::StackServer&) {}, FALSE, TRUE,
                    ORV_ERROR_NOT_SUPPORTED}));

TEST_F(SdkTest, RequestsOfAnUnconnectedObjectFailWithNotConnected) {
  COrvAPI api;
  DWORD state = 0;
  // Starts at 7 so that the 0 expected below proves the failing call wrote the count instead of
  // leaving it alone.
  DWORD count = 7;
  EXPECT_EQ(api.GapGetApplicationState(m_phone.data(), ServiceGuid(0x1112), "", &state), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(api.GapGetAvailableServices(m_phone.data(), &count, 0, nullptr), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(api.HAG_ConnectHeadsetUuid(m_headset.data(), "Headset", 0x1108), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(api.BtmResetConfiguration(), ORV_ERROR_NOT_CONNECTED);
  // Clearing needs no connection.
  EXPECT_EQ(api.ClearConfigResetCallback(), ORV_SUCCESS);
  // Succeeds with nothing registered, so cleanup code can call it whatever the connection's state.
  EXPECT_EQ(api.ClearAllCallbacks(), ORV_SUCCESS);
}

// A repeated call answers success and leaves the session connected, so callers need not track
// whether they have connected.
TEST_F(SdkTest, ConnectingAgainKeepsTheConnection) {
  auto api = Connected();
  EXPECT_EQ(api->ConnectToServer(TRUE, 60, FALSE, FALSE), ORV_SUCCESS);
  EXPECT_TRUE(m_server->Sessions().at(0).connected);
}

TEST_F(SdkTest, MissingArgumentsAreRefusedBeforeTheServer) {
  auto api = Connected();
  // Drops the calls made while connecting, so that the empty log at the end speaks for the refused
  // requests alone.
  m_server->ClearCalls();
  DWORD state = 0, count = 0;
  ULONGLONG address = 0;
  tBT_CONN_STATS stats;
  EXPECT_EQ(api->GapGetApplicationState(nullptr, ServiceGuid(0x1112), "", &state), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->GapGetApplicationState(m_phone.data(), ServiceGuid(0x1112), "", nullptr),
            ORV_ERROR_INVALID_PARAMETER);
  // The buffer is given but its size is 0, which is refused like a missing one; stats can stay
  // uninitialised because it is never read.
  EXPECT_EQ(api->GapGetConnectionStats(m_phone.data(), ServiceGuid(0x1112), "", &stats, 0),
            ORV_ERROR_INVALID_PARAMETER);
  // Room for 4 entries is claimed with no buffer to hold them.
  EXPECT_EQ(api->GapGetAvailableServices(m_phone.data(), &count, 4, nullptr), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->GapGetActiveConnections(nullptr, 0, nullptr), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->VdpGetState(&state, nullptr), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->VdpGetState(nullptr, &address), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->BusGetActiveSyncState(m_phone.data(), nullptr), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->HidDeviceConnect(nullptr), ORV_ERROR_INVALID_PARAMETER);
  // The missing callback is what gets refused here; null user data is accepted, as the connect
  // cases show.
  EXPECT_EQ(api->SetOnConfigResetCallback(nullptr, nullptr), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(m_server->Calls().empty());
}

TEST_F(SdkTest, ServiceNamesAreReadOnlyUpToTheirBound) {
  auto api = Connected();
  // Fifty characters over the bound, so the server must see exactly kMaxServiceNameInput of them:
  // the excess is cut and the request still goes through.
  std::string longName(kMaxServiceNameInput + 50, 'n');
  DWORD state = 0;
  api->GapGetApplicationState(m_phone.data(), ServiceGuid(0x1112), longName.c_str(), &state);
  EXPECT_EQ(m_server->Calls(sim::StackOp::GapGetApplicationState).at(0).Text("name").size(), kMaxServiceNameInput);
}

}  // namespace
}  // namespace zel::package::sdk::test
