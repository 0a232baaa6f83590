// L2CAP_IF registrations and PSMs: virtual PSMs for clients, re-registration, table limits,
// register/deregister cycles, PSMs from the driver, and flow control.
#include "platform/bluetooth/l2cap_driver.h"
#include "tests/stack/l2c_test_support.h"

namespace l2c_test {
namespace {

class L2capApiTest : public L2capTest {};

TEST_F(L2capApiTest, RegistrationsGetTheirPsms) {
  struct Case {
    const char* why;
    UINT16 psm;
    tL2CAP_APPL_INFO api;
    UINT16 used;
  };
  tL2CAP_APPL_INFO noConfirm = ServerCallbacks();
  noConfirm.pL2CA_ConnectCfm_Cb = nullptr;
  tL2CAP_APPL_INFO noData = ServerCallbacks();
  noData.pL2CA_DataInd_Cb = nullptr;
  tL2CAP_APPL_INFO noDisconnect = ServerCallbacks();
  noDisconnect.pL2CA_DisconnectInd_Cb = nullptr;
  const Case cases[] = {
      {"a client of 0x1001", 0x1001, ClientCallbacks(), 0x1002},
      {"another client of 0x1001", 0x1001, ClientCallbacks(), 0x1004},
      {"a server of 0x1001 keeps it", 0x1001, ServerCallbacks(), 0x1001},
      {"a client below 0x1001 keeps its PSM", 0x0019, ClientCallbacks(), 0x0019},
      {"no connect confirm", 0x0021, noConfirm, 0},
      {"no data indication", 0x0023, noData, 0},
      {"no disconnect indication", 0x0025, noDisconnect, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Register(c.psm, c.api), c.used) << c.why;
  EXPECT_EQ(L2CA_Register(0x0027, nullptr), 0);
  EXPECT_TRUE(Logged("L2CAP_IF - no cb registering PSM: 0x0021"));
  EXPECT_TRUE(Logged("L2CAP_IF - Real PSM: 0x1001  Virtual PSM: 0x1004"));
  // Only the server registered with the driver.
  EXPECT_EQ(sim::TheL2capPeers().ServerCount(), 2u);  // 0x1001 and 0x0019 (below 0x1001: a server)
}

TEST_F(L2capApiTest, RegisteringAgainKeepsTheBlockWithTheNewCallbacks) {
  ASSERT_EQ(Register(kServerPsm, ServerCallbacks()), kServerPsm);
  const int blocks = l2cif_blocks_in_use();
  tL2CAP_APPL_INFO other = ServerCallbacks();
  other.pL2CA_ConnectInd_Cb = [](BD_ADDR, UINT16 cid, UINT16, UINT8) { Recorder::The().Add({"other_ind", cid, 0}); };
  EXPECT_EQ(L2CA_Register(kServerPsm, &other), kServerPsm);
  EXPECT_EQ(l2cif_blocks_in_use(), blocks);
  EXPECT_TRUE(Logged("L2CAP_IF - re-register w/out de-register - Real PSM: 0x0011  Virtual PSM: 0x0011"));
  ASSERT_NE(sim::TheL2capPeers().IncomingConnect(kPeer, kServerPsm), 0u);
  ASSERT_TRUE(Recorder::The().WaitFor("other_ind"));
  EXPECT_EQ(Recorder::The().Count("connect_ind"), 0u);
  L2CA_ConnectRsp(Recorder::The().Last("other_ind").cid, L2CAP_CONN_NO_RESOURCES);
}

TEST_F(L2capApiTest, TheSixtyFifthRegistrationFails) {
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Register(0x1001, ClientCallbacks()), 0x1002 + 2 * i) << i;
  const tL2CAP_APPL_INFO api = ClientCallbacks();
  EXPECT_EQ(L2CA_Register(0x1001, &api), 0);
  EXPECT_TRUE(Logged("L2CAP_IF - l2cif_allocate_rcb failed. psm:0x1082"));
}

TEST_F(L2capApiTest, SixtyFiveRegisterDeregisterCyclesDoNotUseUpTheTables) {
  for (int i = 0; i < 65; ++i) {
    ASSERT_EQ(Register(kServerPsm, ServerCallbacks()), kServerPsm) << "cycle " << i;
    Deregister(kServerPsm);
    ASSERT_EQ(Register(0x1001, ClientCallbacks()), 0x1002) << "cycle " << i;
    Deregister(0x1002);
  }
  EXPECT_EQ(l2cif_blocks_in_use(), 0);
  EXPECT_EQ(sim::TheL2capPeers().ServerCount(), 0u);
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_DEREGISTER_SERVER), 65u);
}

TEST_F(L2capApiTest, DeregisteringAnUnknownPsmOnlyTraces) {
  L2CA_Deregister(0x0033);
  EXPECT_TRUE(Logged("L2CAP_IF - L2CA_Deregister failed, Unknown PSM: 0x0033"));
}

TEST_F(L2capApiTest, FreeingADriverPsmFreesItInTheDriverBeforeDeregistering) {
  const UINT32 request[4] = {1, 2, 3, 4};
  const UINT16 psm = L2CA_AllocatePSM(request);
  ASSERT_EQ(psm, 0x1001);
  EXPECT_EQ(sim::TheL2capPeers().AllocateRequests().back(), (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
  ASSERT_EQ(Register(psm, ServerCallbacks()), psm);
  L2CA_FreePSM(psm);
  std::erase(m_registered, psm);
  std::vector<std::uint32_t> order;
  for (const auto& c : sim::TheL2capPeers().Calls())
    if (c.code == IOCTL_ZELL2CAP_FREE_PSM || c.code == IOCTL_ZELL2CAP_DEREGISTER_SERVER) order.push_back(c.code);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{IOCTL_ZELL2CAP_FREE_PSM, IOCTL_ZELL2CAP_DEREGISTER_SERVER}));
  EXPECT_TRUE(Logged("L2CAP_IF - L2CA_FreePSM: 0x1001 - deregistering from FreePSM"));
  // Given back: the driver hands it out again.
  EXPECT_EQ(L2CA_AllocatePSM(request), 0x1001);
  L2CA_FreePSM(0x1001);
  L2CA_FreePSM(0x1001);
  EXPECT_TRUE(Logged("L2CAP_IF - L2CA_FreePSM not found, psm: 0x1001"));
}

TEST_F(L2capApiTest, AssignedPsmsNeedNoDriver) {
  EXPECT_EQ(L2CA_AssignPSM(0x0041, FALSE), 0x0041);
  EXPECT_EQ(L2CA_AssignPSM(0x0041, TRUE), 0x0041);
  EXPECT_EQ(L2CA_AssignPSM(0x0041, TRUE), 0x0041);  // found, not taken again
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_ALLOCATE_PSM), 0u);
  L2CA_FreePSM(0x0041);
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_FREE_PSM), 0u);
}

TEST_F(L2capApiTest, FlowControlNeedsAChannel) {
  EXPECT_FALSE(L2CA_FlowControl(64, FALSE));
  const UINT16 cid = Connect();
  ASSERT_NE(cid, 0);
  EXPECT_TRUE(L2CA_FlowControl(cid, FALSE));
  EXPECT_TRUE(L2CA_FlowControl(cid, TRUE));
  EXPECT_TRUE(L2CA_ConfigRsp(cid, nullptr));
  EXPECT_TRUE(L2CA_ConfigReq(cid, nullptr));
  EXPECT_FALSE(L2CA_ConfigReq(99, nullptr));
}

TEST_F(L2capApiTest, TheTraceLevelGatesLines) {
  L2CA_SetTraceLevel(0);
  L2CA_Deregister(0x0035);
  EXPECT_FALSE(Logged("L2CAP_IF - L2CA_Deregister failed, Unknown PSM: 0x0035"));
  L2CA_SetTraceLevel(5);
}

}  // namespace
}  // namespace l2c_test
