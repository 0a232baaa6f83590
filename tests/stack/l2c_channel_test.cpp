// L2CAP channels end to end against the simulated driver: connect and configure, a thousand
// packets each way of the queue, refusals, incoming connects, disconnects from either side,
// link loss, held writes and deregistration with channels open.
#include "platform/bluetooth/l2cap_driver.h"
#include "tests/stack/l2c_test_support.h"

namespace l2c_test {
namespace {

class L2capChannelTest : public L2capTest {
 protected:
  // Queues data, waiting for a transmit complete whenever the queue is full.
  bool Send(UINT16 cid, const std::vector<BYTE>& data) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      UINT16 accepted = 0xFFFF;
      const size_t done = Recorder::The().Count("tx_complete");
      if (!L2CA_QueueWrite(cid, data.data(), static_cast<UINT16>(data.size()), &accepted)) return false;
      if (accepted == data.size()) return true;
      if (accepted != 0) return false;
      Recorder::The().WaitFor("tx_complete", done + 1);
    }
    return false;
  }
  // An incoming channel from the peer on kServerPsm, accepted; its CID or 0.
  UINT16 Accept() {
    if (Register(kServerPsm, ServerCallbacks()) != kServerPsm) return 0;
    const size_t before = Recorder::The().Count("connect_ind");
    if (sim::TheL2capPeers().IncomingConnect(kPeer, kServerPsm) == 0) return 0;
    if (!Recorder::The().WaitFor("connect_ind", before + 1)) return 0;
    const UINT16 cid = Recorder::The().Last("connect_ind").cid;
    return L2CA_ConnectRsp(cid, L2CAP_CONN_OK) ? cid : 0;
  }
};

TEST_F(L2capChannelTest, AConnectIsConfiguredWithTheDriversMtu) {
  struct Case {
    UINT16 psm;
    UINT16 mtu;
  } cases[] = {{kPeerPsm, 672}, {kSmallMtuPsm, 100}};
  for (const Case& c : cases) {
    const UINT16 cid = Connect(c.psm);
    ASSERT_NE(cid, 0) << c.psm;
    EXPECT_EQ(Recorder::The().Last("config_ind"), (Event{"config_ind", cid, c.mtu})) << c.psm;
    const auto channel = PeerChannel(c.psm);
    ASSERT_TRUE(channel) << c.psm;
    EXPECT_EQ(channel->mtu, c.mtu);
  }
  EXPECT_EQ(Recorder::The().Count("connect_cfm"), 0u);  // success raises configuration only
}

TEST_F(L2capChannelTest, AThousandPacketsArriveInOrderAndWhole) {
  const UINT16 cid = Connect();
  ASSERT_EQ(cid, 64);
  std::vector<std::vector<BYTE>> sent;
  for (int i = 0; i < 1000; ++i) {
    const size_t size = (i * 37) % 1013 + (i % 7 == 0 ? 0 : 1);
    std::vector<BYTE> packet(size);
    for (size_t b = 0; b < size; ++b) packet[b] = static_cast<BYTE>(i + b);
    ASSERT_TRUE(Send(cid, packet)) << i;
    sent.push_back(std::move(packet));
  }
  ASSERT_TRUE(WaitUntil([] { return PeerChannel(kPeerPsm) && PeerChannel(kPeerPsm)->received.size() == 1000; }));
  const auto channel = PeerChannel(kPeerPsm);
  EXPECT_EQ(channel->received, sent);
  ASSERT_TRUE(Recorder::The().WaitFor("tx_complete"));
  ASSERT_TRUE(WaitUntil([] { return Recorder::The().Last("tx_complete").value >= L2CAP_TX_QUEUE_EMPTY; }));
  EXPECT_EQ(Recorder::The().Last("tx_complete").value, L2CAP_TX_QUEUE_EMPTY + sent.back().size());
  UINT32 stats[5] = {};
  ASSERT_TRUE(get_conn_stats(cid, stats));
  size_t bytes = 0;
  for (const auto& p : sent) bytes += p.size();
  EXPECT_EQ(stats[0], 1u);
  EXPECT_EQ(stats[2], bytes);
  EXPECT_EQ(stats[4], 1000u);
  EXPECT_EQ(stats[1], 0u);
  EXPECT_EQ(GKI_get_pool_used_count(0) + GKI_get_pool_used_count(1), 0);

  EXPECT_TRUE(L2CA_DisconnectReq(cid));
  EXPECT_FALSE(L2CA_DisconnectReq(cid));  // already closing
  ASSERT_TRUE(WaitUntil([&] { return Logged("L2CAP_IF - msrcb_write_thread: exits cid:64"); }));
  EXPECT_FALSE(PeerChannel(kPeerPsm));
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_CLOSE_CHANNEL), 1u);
  EXPECT_EQ(Recorder::The().Count("disconnect_ind"), 0u);
}

TEST_F(L2capChannelTest, ARefusedConnectConfirmsFailureAndReleasesTheChannel) {
  const UINT16 vpsm = Register(0x1005, ClientCallbacks());  // the peer has no such service
  ASSERT_NE(vpsm, 0);
  const UINT16 cid = L2CA_ConnectReq(vpsm, kPeerBda);
  ASSERT_EQ(cid, 64);
  ASSERT_TRUE(Recorder::The().WaitFor("connect_cfm"));
  EXPECT_EQ(Recorder::The().Last("connect_cfm"), (Event{"connect_cfm", 64, L2CAP_CONN_FAILED}));
  ASSERT_TRUE(WaitUntil([] { return l2cif_blocks_in_use() == 1; }));
  EXPECT_TRUE(Logged("L2CAP_IF - msrcb_write_thread: DeviceIoControl failed. cid:64 err:1225"));
  UINT16 accepted = 5;
  EXPECT_FALSE(L2CA_QueueWrite(cid, reinterpret_cast<const BYTE*>("x"), 1, &accepted));
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(L2CA_ConnectReq(0x7777, kPeerBda), 0);
  EXPECT_TRUE(Logged("L2CAP_IF - ConnectReq failed, Unknown PSM: 0x7777"));
}

TEST_F(L2capChannelTest, AFullQueueAcceptsNothingAndStillSucceeds) {
  m_world->SetFault(std::string(zel::bluetooth::kL2capWritePendingFault), true);
  const UINT16 cid = Connect();
  ASSERT_NE(cid, 0);
  const BYTE data[28] = {};
  UINT16 accepted = 0;
  ASSERT_TRUE(L2CA_QueueWrite(cid, data, sizeof data, &accepted));
  // The write thread holds the first packet in the driver: the queue is empty again.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_MSRCB* m = l2cif_find_msrcb_by_cid(cid);
    return m && m->write_q.count == 0;
  }));
  for (int i = 0; i < MSRCB_WR_Q_MAX_COUNT; ++i) {
    ASSERT_TRUE(L2CA_QueueWrite(cid, data, sizeof data, &accepted));
    EXPECT_EQ(accepted, sizeof data);
  }
  EXPECT_TRUE(L2CA_QueueWrite(cid, data, sizeof data, &accepted));
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(Logged("L2CAP_IF - add_to_msrcb_write_thread: reached MSRCB_WR_Q_MAX_COUNT for cid 64"));
  // Deregistering cancels the held write and frees what was queued.
  Deregister(m_registered.front());
  EXPECT_TRUE(Logged("L2CAP_IF - msrcb_write: exit requested"));
  EXPECT_EQ(l2cif_blocks_in_use(), 0);
  EXPECT_EQ(GKI_get_pool_used_count(0) + GKI_get_pool_used_count(1), 0);
}

TEST_F(L2capChannelTest, PacketsPastTheBiggestBufferAreRefused) {
  const UINT16 cid = Connect();
  ASSERT_NE(cid, 0);
  std::vector<BYTE> big(5781);
  UINT16 accepted = 1;
  EXPECT_FALSE(L2CA_QueueWrite(cid, big.data(), static_cast<UINT16>(big.size()), &accepted));
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(Logged("L2CAP_IF - add_to_msrcb_write_thread: no buf for cid 64. len:5781"));
  big.resize(5780);
  EXPECT_TRUE(Send(cid, big));
  ASSERT_TRUE(WaitUntil([] { return PeerChannel(kPeerPsm) && PeerChannel(kPeerPsm)->received.size() == 1; }));
}

TEST_F(L2capChannelTest, AnIncomingConnectIsAcceptedOrRefused) {
  const UINT16 cid = Accept();
  ASSERT_EQ(cid, 64);
  EXPECT_EQ(Recorder::The().Events().front(), (Event{"connect_ind", 64, kServerPsm}));
  EXPECT_EQ(Recorder::The().Last("config_ind"), (Event{"config_ind", 64, 672}));
  EXPECT_EQ(Recorder::The().Last("config_cfm"), (Event{"config_cfm", 64, 0}));
  ASSERT_TRUE(PeerChannel(kServerPsm));
  EXPECT_TRUE(PeerChannel(kServerPsm)->accepted);
  const std::vector<BYTE> hello = {'h', 'i'};
  EXPECT_TRUE(Send(cid, hello));
  ASSERT_TRUE(WaitUntil([] { return PeerChannel(kServerPsm)->received.size() == 1; }));

  // A second peer channel, refused: the peer goes and the block is released.
  ASSERT_NE(sim::TheL2capPeers().IncomingConnect(kPeer, kServerPsm), 0u);
  ASSERT_TRUE(Recorder::The().WaitFor("connect_ind", 2));
  const UINT16 second = Recorder::The().Last("connect_ind").cid;
  EXPECT_EQ(second, 65);
  EXPECT_TRUE(L2CA_ConnectRsp(second, L2CAP_CONN_NO_RESOURCES));
  ASSERT_TRUE(WaitUntil([] { return l2cif_blocks_in_use() == 2; }));  // the server and the first channel
  EXPECT_EQ(sim::TheL2capPeers().Channels().size(), 1u);
  EXPECT_EQ(Recorder::The().Count("config_ind"), 1u);
  EXPECT_FALSE(L2CA_ConnectRsp(99, L2CAP_CONN_OK));
}

TEST_F(L2capChannelTest, NullOptionalCallbacksAreSkipped) {
  tL2CAP_APPL_INFO bare{};
  bare.pL2CA_ConnectCfm_Cb = &OnConnectCfm;
  bare.pL2CA_DataInd_Cb = &OnDataInd;
  bare.pL2CA_DisconnectInd_Cb = &OnDisconnectInd;
  ASSERT_EQ(Register(kServerPsm, bare), kServerPsm);  // a server below 0x1001 without connect indication
  const std::uint64_t handle = sim::TheL2capPeers().IncomingConnect(kPeer, kServerPsm);
  ASSERT_NE(handle, 0u);
  ASSERT_TRUE(WaitUntil([] {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    return l2cif_find_msrcb_by_cid(64) != nullptr;
  }));
  EXPECT_TRUE(L2CA_ConnectRsp(64, L2CAP_CONN_OK));
  EXPECT_TRUE(PeerChannel(kServerPsm)->accepted);
  ASSERT_TRUE(sim::TheL2capPeers().PeerDisconnect(handle));
  ASSERT_TRUE(Recorder::The().WaitFor("disconnect_ind"));
  EXPECT_EQ(Recorder::The().Events().size(), 1u);
}

TEST_F(L2capChannelTest, APeerDisconnectIndicatesWithoutACloseRequest) {
  const UINT16 cid = Accept();
  ASSERT_NE(cid, 0);
  ASSERT_TRUE(sim::TheL2capPeers().PeerDisconnect(PeerChannel(kServerPsm)->handle));
  ASSERT_TRUE(Recorder::The().WaitFor("disconnect_ind"));
  EXPECT_EQ(Recorder::The().Last("disconnect_ind"), (Event{"disconnect_ind", cid, 0}));
  ASSERT_TRUE(WaitUntil([] { return l2cif_blocks_in_use() == 1; }));
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_CLOSE_CHANNEL), 0u);
}

TEST_F(L2capChannelTest, DataFromThePeerIsReadAndDropped) {
  const UINT16 cid = Accept();
  ASSERT_NE(cid, 0);
  const std::uint64_t handle = PeerChannel(kServerPsm)->handle;
  // More messages than reads outstanding: every one is read.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(sim::TheL2capPeers().PeerSend(handle, std::vector<std::uint8_t>(100, 1)));
  ASSERT_TRUE(sim::TheL2capPeers().PeerDisconnect(handle));
  ASSERT_TRUE(Recorder::The().WaitFor("disconnect_ind"));
  EXPECT_EQ(Recorder::The().Count("data_ind"), 0u);
}

TEST_F(L2capChannelTest, NoNewReadsAreIssuedWhileFlowIsOff) {
  const UINT16 cid = Accept();
  ASSERT_NE(cid, 0);
  const auto channel = PeerChannel(kServerPsm);
  auto& peers = sim::TheL2capPeers();
  ASSERT_TRUE(L2CA_FlowControl(cid, FALSE));
  // The first message is handled; the other 14 reads outstanding take 14 more; the rest wait.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(peers.PeerSend(channel->handle, std::vector<std::uint8_t>(10, 2)));
  EXPECT_TRUE(WaitUntil([&] { return peers.QueuedMessages(channel->openId) == 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a worker reading on would drain them
  EXPECT_EQ(peers.QueuedMessages(channel->openId), 5u);
  ASSERT_TRUE(L2CA_FlowControl(cid, TRUE));
  EXPECT_TRUE(WaitUntil([&] { return peers.QueuedMessages(channel->openId) == 0; }));
}

TEST_F(L2capChannelTest, LinkLossMidTransferEndsTheChannelCleanly) {
  const UINT16 cid = Connect();
  ASSERT_NE(cid, 0);
  m_world->SetFault(std::string(zel::bluetooth::kL2capWritePendingFault), true);
  const std::vector<BYTE> packet(500, 7);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Send(cid, packet));
  ASSERT_TRUE(m_world->RemoveDevice(kPeer));
  ASSERT_TRUE(Recorder::The().WaitFor("disconnect_ind"));
  EXPECT_EQ(Recorder::The().Last("disconnect_ind").cid, cid);
  ASSERT_TRUE(WaitUntil([] { return l2cif_blocks_in_use() == 1; }));
  EXPECT_EQ(GKI_get_pool_used_count(1), 0);
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_CLOSE_CHANNEL), 0u);
}

TEST_F(L2capChannelTest, RadioOffEndsEveryChannel) {
  ASSERT_NE(Connect(kPeerPsm), 0);
  ASSERT_NE(Connect(kSmallMtuPsm), 0);
  ASSERT_TRUE(m_world->SetRadioPower(false));
  ASSERT_TRUE(Recorder::The().WaitFor("disconnect_ind", 2));
  EXPECT_TRUE(sim::TheL2capPeers().Channels().empty());
  // With the radio off a connect fails.
  const UINT16 vpsm = m_registered.front();
  const UINT16 cid = L2CA_ConnectReq(vpsm, kPeerBda);  // 64 or later: the old channels may still be going
  ASSERT_NE(cid, 0);
  ASSERT_TRUE(Recorder::The().WaitFor("connect_cfm"));
  EXPECT_EQ(Recorder::The().Last("connect_cfm"), (Event{"connect_cfm", cid, L2CAP_CONN_FAILED}));
  const std::string failed = "L2CAP_IF - msrcb_write_thread: DeviceIoControl failed. cid:" + std::to_string(cid) + " err:1167";
  EXPECT_TRUE(WaitUntil([&] { return Logged(failed); }));
}

TEST_F(L2capChannelTest, DeregisteringWithChannelsClosesThemWithoutCallbacks) {
  const UINT16 cid = Accept();
  ASSERT_NE(cid, 0);
  const size_t events = Recorder::The().Events().size();
  Deregister(kServerPsm);
  EXPECT_EQ(l2cif_blocks_in_use(), 0);
  EXPECT_EQ(Recorder::The().Events().size(), events);
  EXPECT_EQ(CallCount(IOCTL_ZELL2CAP_DEREGISTER_SERVER), 1u);
  EXPECT_TRUE(sim::TheL2capPeers().Channels().empty());  // the handle was closed
  EXPECT_EQ(sim::TheL2capPeers().ServerCount(), 0u);
  EXPECT_TRUE(Logged("L2CAP_IF - ReadWorker: Read Thread Exit - PSM: 0x0011"));
}

TEST_F(L2capChannelTest, ADataWriteChecksItsHeaderAndFreesTheBuffer) {
  const UINT16 cid = Connect();
  ASSERT_NE(cid, 0);
  struct Case {
    UINT16 offset, len;
    bool ok;
  } cases[] = {{0, 40, true}, {4, 36, true}, {0, 41, false}, {30, 11, false}, {0xFFFF, 2, false}};
  for (const Case& c : cases) {
    auto* p = static_cast<BT_HDR*>(GKI_getbuf(48));
    ASSERT_NE(p, nullptr);
    *p = {};
    p->offset = c.offset;
    p->len = c.len;
    EXPECT_EQ(L2CA_DataWrite(cid, p) != FALSE, c.ok) << c.offset << "+" << c.len;
    EXPECT_EQ(GKI_get_pool_used_count(0), 0);
  }
  ASSERT_TRUE(WaitUntil([] { return PeerChannel(kPeerPsm)->received.size() == 2; }));
  EXPECT_EQ(PeerChannel(kPeerPsm)->received[1].size(), 36u);
}

}  // namespace
}  // namespace l2c_test
